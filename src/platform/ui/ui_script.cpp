// Reading a line of a UI script (see ui_script.h) into the steps it stands for.
#include "platform/ui/ui_script.h"

#include <cctype>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/text.h"
#include "platform/ui/forms.h"

namespace kb::ui {

namespace {

// Takes the next blank-separated word off the front of `rest`.
std::string NextWord(std::string& rest) {
  // Only spaces separate words, not tabs; when nothing but blanks is left, rest is emptied and the
  // empty word tells callers the line has ended.
  size_t b = rest.find_first_not_of(' ');
  if (b == std::string::npos) {
    rest.clear();
    return {};
  }
  size_t e = rest.find(' ', b);
  std::string word = rest.substr(b, e == std::string::npos ? std::string::npos : e - b);
  // Exactly one space after the word is dropped, so for "TYPE  ab" the rest is " ab" and a leading
  // blank is typed.
  rest = e == std::string::npos ? std::string() : rest.substr(e + 1);
  return word;
}

struct ButtonWord {
  const char* word;
  ModalResult result;
};
// Matched against the uppercased word after ANSWER, so button names are case-insensitive.
const ButtonWord kButtons[] = {
    {"OK", ModalResult::Ok},         {"CANCEL", ModalResult::Cancel},
    {"YES", ModalResult::Yes},       {"NO", ModalResult::No},
    {"ABORT", ModalResult::Abort},   {"RETRY", ModalResult::Retry},
    {"IGNORE", ModalResult::Ignore}, {"ALL", ModalResult::All},
};

// A key's name: a character key (`ch`) or a key-down shortcut (`sc`). False when unknown.
bool ParseKey(const std::string& name, char& ch, ShortCut& sc) {
  // The four character keys are checked before any CTRL+ prefix, so "CTRL+ENTER" is unknown;
  // "ctrl+s" gives ctrl with key 'S', "F5" gives function key 5, and a bare letter without CTRL is
  // rejected.
  const std::string up = UpperCaseAscii(name);
  ch = 0;
  sc = {};
  // The comma expression sets ch and returns true; shortcuts leave ch at 0, which the caller uses
  // to choose KeyDown.
  if (up == "ENTER") return ch = kKeyEnter, true;
  if (up == "ESC") return ch = kKeyEscape, true;
  if (up == "TAB") return ch = kKeyTab, true;
  if (up == "BACKSPACE") return ch = kKeyBackspace, true;
  std::string key = up;
  if (key.rfind("CTRL+", 0) == 0) {
    sc.ctrl = true;
    key = key.substr(5);
  }
  if (key == "INS") {
    sc.key = kKeyInsert;
  } else if (key == "DEL") {
    sc.key = kKeyDelete;
  } else if (key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) {
    int64_t n = 0;
    // The whole text after F must parse, and only F1 to F12 are accepted.
    if (!TryStrToInt(key.substr(1), n) || n < 1 || n > 12) return false;
    sc.function_key = static_cast<int>(n);
  } else if (sc.ctrl && key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]))) {
    sc.key = key[0];
  } else {
    return false;
  }
  return true;
}

// Keeps the line's text so the error can be reported with what was written.
ScriptLine Bad(ScriptLine line, const std::string& error) {
  line.kind = ScriptLine::Kind::Bad;
  line.error = error;
  return line;
}

}  // namespace

ScriptLine ParseScriptLine(const std::string& raw) {
  ScriptLine line;
  line.text = raw;
  // Trailing CR/LF are cut so lines read from Windows-style files compare the same.
  while (!line.text.empty() && (line.text.back() == '\r' || line.text.back() == '\n'))
    line.text.pop_back();
  std::string rest = line.text;
  const std::string verb_word = NextWord(rest);
  // Blank lines and lines whose first word starts with '#' come back with the kind ScriptLine
  // gives them by default.
  if (verb_word.empty() || verb_word[0] == '#') return line;
  const std::string verb = UpperCaseAscii(verb_word);

  // Anything after OK or CANCEL on the line is ignored.
  if (verb == "OK" || verb == "CANCEL") {
    line.kind = ScriptLine::Kind::Result;
    line.result = verb == "OK" ? ModalResult::Ok : ModalResult::Cancel;
    return line;
  }
  if (verb == "LIST") {
    line.kind = ScriptLine::Kind::List;
    return line;
  }
  if (verb == "CLOSE") {
    line.kind = ScriptLine::Kind::Action;
    line.steps.Close();
    return line;
  }
  if (verb == "ANSWER") {
    const std::string button = UpperCaseAscii(NextWord(rest));
    for (const auto& b : kButtons) {
      if (button == b.word) {
        line.kind = ScriptLine::Kind::Answer;
        line.result = b.result;
        // Only a non-blank remainder becomes the value: "ANSWER OK hello world" answers Ok with
        // value "hello world".
        if (rest.find_first_not_of(' ') != std::string::npos) line.value = rest;
        return line;
      }
    }
    return Bad(line, "answer needs a button (OK, Cancel, Yes, No, ...)");
  }
  if (verb == "KEY") {
    const std::string name = NextWord(rest);
    char ch = 0;
    ShortCut sc;
    if (!ParseKey(name, ch, sc)) return Bad(line, "unknown key '" + name + "'");
    line.kind = ScriptLine::Kind::Action;
    if (ch)
      line.steps.Key(ch);
    else
      line.steps.KeyDown(sc);
    return line;
  }
  if (verb == "TYPE") {
    line.kind = ScriptLine::Kind::Action;
    // The rest is typed as written, without trimming.
    line.steps.Type(rest);
    return line;
  }

  // Read before the verb is checked, so an unknown verb with no control reports "needs a control"
  // rather than "unknown action".
  const std::string control = NextWord(rest);
  if (control.empty()) return Bad(line, verb_word + " needs a control");
  line.control = control;
  line.kind = ScriptLine::Kind::Action;
  if (verb == "SET") {
    line.takes_focus = true;
    line.types = true;
    // Focus comes before the text, and a written \n becomes a line break, so "SET memo a\nb" fills
    // two lines.
    line.steps.Focus(control).SetText(control, ReplaceAll(rest, "\\n", "\n"));
  } else if (verb == "LEAVE") {
    line.steps.Leave(control);
  } else if (verb == "FOCUS") {
    line.takes_focus = true;
    line.steps.Focus(control);
  } else if (verb == "CLICK") {
    line.clicks = true;
    line.steps.Click(control);
  } else if (verb == "CHECK" || verb == "UNCHECK") {
    line.steps.Check(control, verb == "CHECK");
  } else if (verb == "SELECT") {
    std::vector<int> rows;
    // Every following word must be an integer: "SELECT grid 0 2 5" gives rows {0, 2, 5}, with row
    // 5 made current by Choose.
    for (std::string w = NextWord(rest); !w.empty(); w = NextWord(rest)) {
      int64_t n = 0;
      if (!TryStrToInt(w, n)) return Bad(line, "select needs numbers, not '" + w + "'");
      rows.push_back(static_cast<int>(n));
    }
    if (rows.empty()) return Bad(line, "select needs a number");
    line.steps.Choose(control, rows);
  } else if (verb == "DATE") {
    TDateTime d = 0;
    // The trimmed rest is parsed, but the error quotes it untrimmed.
    if (!TryStrToDate(Trim(rest), d)) return Bad(line, "date needs dd/mm/yyyy, not '" + rest + "'");
    line.steps.SetDate(control, d);
  } else if (verb == "SHOW") {
    // SHOW records the control and adds no steps.
    line.kind = ScriptLine::Kind::Show;
  } else {
    return Bad(line, "unknown action '" + verb_word + "'");
  }
  return line;
}

}  // namespace kb::ui
