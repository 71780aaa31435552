// The one QApplication of a widget test program, made on first use.
#pragma once

class QApplication;

QApplication& QtTestApp();
