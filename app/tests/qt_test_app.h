// The one QApplication of a widget test program: the one its main made, else one made on first
// use that lives on to the end. A program that runs the web engine needs the first kind: the
// engine shuts its threads down only as the application goes, before the program's exit.
#pragma once

class QApplication;

QApplication& QtTestApp();
