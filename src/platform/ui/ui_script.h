// The text form of a UI script: what a user does on the modal forms and how they answer the
// dialogs, one line each, in the order the user meets them. ConsoleUi reads it from a file
// (`kemto-bank run EXPORT DIR --modal --script FILE`) or from the terminal. Actions act on the
// modal form that runs at that moment (a click that opens another modal form hands the next
// lines to that one until it closes); an answer line answers the dialog that comes up next.
//
//   # a comment; blank lines are skipped
//   set CONTROL TEXT      focuses the control and types TEXT (an edit, memo or combo; "\n" is
//                         a line break in a memo; a combo's item of that text is chosen)
//   leave CONTROL         the focus leaves the control (its exit handler runs)
//   focus CONTROL
//   click CONTROL         a button (which takes the focus, as a mouse click does), a check box
//                         or a context-menu item
//   check CONTROL | uncheck CONTROL      a check box or radio button
//   select CONTROL N [N ...]             grid rows (0-based) in place of the selection, the last
//                                        one current; a combo's or radio group's item
//   date CONTROL dd/mm/yyyy              a date editor
//   key KEY               Enter, Esc, Tab, Backspace, F1..F12, Ins, Del, Ctrl+LETTER, Ctrl+Del
//   type TEXT             each character of TEXT as a key
//   answer BUTTON [TEXT]  the next dialog's button (OK, Cancel, Yes, No, Abort, Retry, Ignore,
//                         All); an input box takes TEXT with OK, a file dialog the path
//   ok | cancel           ends the modal form with that result
//   close                 closes the form as its close button does
//   list                  prints the controls of the form
//   show CONTROL          prints a grid's rows, or a label's, edit's or check box's state
//
// A dialog with one button needs no answer line; a question does.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/scripted_ui.h"
#include "platform/ui/ui_driver.h"

namespace kb::ui {

struct ScriptLine {
  enum class Kind { Empty, Action, Answer, Result, List, Show, Bad };
  Kind kind = Kind::Empty;
  int number = 0;        // in the script, counted from 1 (set by the reader)
  std::string text;      // the line as written, without its line end
  FormScript steps;      // Action
  std::string control;   // Action, Show: the control named
  bool takes_focus = false;  // Action: the control must be able to take the focus
  bool types = false;        // Action: the control must take typed text (not read-only)
  bool clicks = false;       // Action: a click, which takes the focus to a button first
  ModalResult result = ModalResult::None;  // Answer: the button; Result: OK or Cancel
  std::optional<std::string> value;        // Answer: the text or path given with it
  std::string error;                       // Bad: why the line cannot be read
};

ScriptLine ParseScriptLine(const std::string& line);

}  // namespace kb::ui
