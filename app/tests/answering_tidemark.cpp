// Tidemark for the tests that need its end: the real program, with a user who answers every
// message box at once (OK, No or Cancel, as Escape would). The texts it was shown go to the
// standard output, one line each, once the program has ended.
#include <cstdio>

#include "app/tidemark_main.h"
#include "platform/ui/scripted_dialog_service.h"

int main(int argc, char* argv[]) {
  ui::ScriptedDialogService answers;
  int result = 0;
  {
    ui::ScopedDialogService answering(answers);
    result = RunTidemark(argc, argv);
  }
  for (const ui::MessageRequest& message : answers.messages())
    std::printf("%s: %s\n", message.caption.toLocal8Bit().constData(), message.text.toLocal8Bit().constData());
  return result;
}
