#pragma once

// How a Windows program's arguments are joined into the one command line
// that CreateProcessW takes, by the rules that the C runtime's parser undoes.

#include <string>
#include <string_view>

namespace tolva::test {

// One argument as the C runtime reads it back: as it stands where it holds
// no white space and no quote; else in quotes, where backslashes are literal
// except before a double quote, where each one of them and the quote itself
// are escaped (the closing quote counts as one).
inline std::wstring quotedArgument(std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(argument);
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text.push_back(c);
  }
  text.append(2 * backslashes, L'\\');
  text.push_back(L'"');
  return text;
}

}  // namespace tolva::test
