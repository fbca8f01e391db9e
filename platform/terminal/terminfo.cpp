#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

// term.h names every capability as a macro; bell is also a field here.
#undef bell

#include <algorithm>
#include <map>

namespace sonapick {

std::string without_padding(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      // $< digits [. digit] [*] [/] >
      size_t j = i + 2;
      bool digits = false;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        digits = true;
        ++j;
      }
      if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      }
      while (j < text.size() && (text[j] == '*' || text[j] == '/')) ++j;
      if (digits && j < text.size() && text[j] == '>') {
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

namespace {

// The capability with its padding taken out.
std::string string_cap(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return without_padding(s);
}

std::string format(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? without_padding(s) : "";
}

// The key strings read from an entry: the standard names, then the
// extended ones for Shift, Alt and Ctrl (kUP, kUP3, kUP5, as ncurses names
// them).
void read_keys(std::vector<TerminfoKey>& keys) {
  struct Named {
    const char* cap;
    const char* extended;  // the stem of the extended names, or nullptr
    const char* shifted;   // the standard name with Shift, or nullptr
    NamedKey key;
  };
  const Named kNamed[] = {
      {"kcuu1", "kUP", nullptr, NamedKey::up},
      {"kcud1", "kDN", nullptr, NamedKey::down},
      {"kcuf1", "kRIT", "kRIT", NamedKey::right},
      {"kcub1", "kLFT", "kLFT", NamedKey::left},
      {"khome", "kHOM", "kHOM", NamedKey::home},
      {"kend", "kEND", "kEND", NamedKey::end},
      {"kpp", "kPRV", "kPRV", NamedKey::pg_up},
      {"knp", "kNXT", "kNXT", NamedKey::pg_dn},
      {"kich1", "kIC", "kIC", NamedKey::ins},
      {"kdch1", "kDC", "kDC", NamedKey::del},
      {"kent", nullptr, nullptr, NamedKey::keypad_enter},
  };
  auto add = [&keys](const std::string& cap, NamedKey key, int modifier) {
    const std::string sequence = string_cap(cap.c_str());
    if (!sequence.empty()) keys.push_back({cap, sequence, key, modifier});
  };
  for (const Named& n : kNamed) {
    add(n.cap, n.key, 1);
    if (n.shifted) add(n.shifted, n.key, 2);
    if (!n.extended) continue;
    if (!n.shifted) add(n.extended, n.key, 2);  // kUP and kDN are extended names
    for (int modifier : {3, 5}) add(n.extended + std::to_string(modifier), n.key, modifier);
  }
  for (int f = 1; f <= 12; ++f) {
    add("kf" + std::to_string(f), static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + f - 1), 1);
  }
}

}  // namespace

bool load_terminfo(const char* term, int fd, TerminfoEntry& entry) {
  // ncurses keeps one entry per setupterm; read each type once per process.
  static std::map<std::string, std::pair<bool, TerminfoEntry>> loaded;
  auto found = loaded.find(term);
  if (found != loaded.end()) {
    entry = found->second.second;
    return found->second.first;
  }
  int error = 0;
  bool ok = setupterm(term, fd, &error) == OK && error == 1;
  TerminfoEntry e;
  if (ok) {
    const std::string cup = string_cap("cup");
    ok = !cup.empty();
    e.caps.move = [cup](int row, int col) { return format(cup, row, col); };
    e.caps.reset = string_cap("sgr0");
    e.caps.bold = string_cap("bold");
    e.caps.reverse = string_cap("rev");
    e.caps.blink = string_cap("blink");
    e.caps.clear = string_cap("clear");
    e.caps.colors = tigetnum("colors");
    if (e.caps.colors < 0) e.caps.colors = 0;
    const std::string setaf = string_cap("setaf");
    const std::string setab = string_cap("setab");
    if (setaf.empty() || setab.empty()) e.caps.colors = 0;
    for (int i = 0; i < 16 && i < e.caps.colors; ++i) {
      e.caps.foreground[i] = format(setaf, i);
      e.caps.background[i] = format(setab, i);
    }
    e.caps.erase_line = string_cap("el");
    const std::string ech = string_cap("ech");
    if (!ech.empty()) e.caps.erase_run = [ech](int n) { return format(ech, n); };
    e.caps.back_colour_erase = tigetflag("bce") > 0;
    e.caps.enable_alternate = string_cap("enacs");
    e.caps.enter_alternate = string_cap("smacs");
    e.caps.exit_alternate = string_cap("rmacs");
    if (!e.caps.enter_alternate.empty() && !e.caps.exit_alternate.empty())
      e.alternate_chars = string_cap("acsc");
    e.caps.late_wrap = tigetflag("xenl") > 0;
    e.caps.auto_margins = tigetflag("am") > 0;
    e.enter_full_screen = string_cap("smcup");
    e.leave_full_screen = string_cap("rmcup");
    e.keypad_on = string_cap("smkx");
    e.keypad_off = string_cap("rmkx");
    e.show_cursor = string_cap("cnorm");
    e.bell = string_cap("bel");
    if (e.bell.empty()) e.bell = "\a";
    e.cols = std::max(tigetnum("cols"), 0);
    e.rows = std::max(tigetnum("lines"), 0);
    read_keys(e.keys);
  }
  // Everything needed is copied out: the entry itself is let go, so that
  // reading several types keeps no more than one.
  if (cur_term) del_curterm(cur_term);
  loaded[term] = {ok, e};
  entry = e;
  return ok;
}

}  // namespace sonapick
