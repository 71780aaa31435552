// Mailwright loaded by its file name, as Tidemark loads it, with its exports found by name.
#pragma once

#include <dlfcn.h>

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

class LoadedMailwright : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = QDir(qEnvironmentVariable("TIDEMARK_BIN_DIR")).filePath(QStringLiteral("Mailwright.Dll"));
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here; RTLD_LOCAL keeps
    // the symbols out of global lookup, so each export is looked up through handle_.
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }

  template <typename Function>
  Function* Export(const char* name) {
    void* symbol = dlsym(handle_, name);
    // A missing export is recorded as a failure that carries its name.
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Function*>(symbol);
  }

  QString LastError() {
    QString text;
    // The error text comes back through the reference argument.
    Export<void(QString&)>("GetPSTError")(text);
    return text;
  }

  void* handle_ = nullptr;
};
