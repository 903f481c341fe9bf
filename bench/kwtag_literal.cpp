// The keyword suffixer written the plain way, for the benchmark only: one
// library call per character read or written, push-back for the look-ahead,
// and a scan of the whole keyword list for every identifier. Its rules are
// those of kwtag, including how it reads keyword lines and compares long
// identifiers whole, so the two outputs can be compared byte for byte.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char** keywords;
int keywordCount;
int slotCount;
const char* suffix;

void suffixIfListed(const char* word) {
  for (int i = 0; i < keywordCount; i++) {
    if (std::strcmp(keywords[i], word) == 0) std::fputs(suffix, stdout);
  }
}

bool isWordChar(int c) { return std::isalnum(c) || c == '_'; }

// A line of any length without its "\n" or "\r\n"; false when there is none.
bool readLine(std::FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(file)) != EOF && c != '\n') line += static_cast<char>(c);
  if (c == EOF && line.empty()) return false;
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void addKeyword(const std::string& keyword) {
  keywords[keywordCount] = static_cast<char*>(std::malloc(keyword.size() + 1));
  std::memcpy(keywords[keywordCount], keyword.c_str(), keyword.size() + 1);
  keywordCount++;
  if (keywordCount >= slotCount) {
    slotCount *= 2;
    keywords = static_cast<char**>(std::realloc(keywords, sizeof(char*) * static_cast<std::size_t>(slotCount)));
  }
}

// Copies a literal whose opening quote is written; false at the end of input.
bool copyLiteral(std::FILE* in, int quote) {
  for (;;) {
    int c = std::getc(in);
    if (c == EOF) return false;
    std::putchar(c);
    if (c == '\\') {
      c = std::getc(in);
      if (c == EOF) return false;
      std::putchar(c);
    } else if (c == quote) {
      return true;
    }
  }
}

// Copies up to and including the next newline; false at the end of input.
bool copyLine(std::FILE* in) {
  for (;;) {
    const int c = std::getc(in);
    if (c == EOF) return false;
    std::putchar(c);
    if (c == '\n') return true;
  }
}

bool copyBlockComment(std::FILE* in) {
  for (;;) {
    const int c = std::getc(in);
    if (c == EOF) return false;
    if (c == '*') {
      const int next = std::getc(in);
      if (next == '/') {
        std::putchar('*');
        std::putchar('/');
        return true;
      }
      if (next != EOF) std::ungetc(next, in);
      std::putchar('*');
    } else {
      std::putchar(c);
    }
  }
}

void filter(std::FILE* in) {
  bool lineStart = true;
  std::string word;
  int c;
  while ((c = std::getc(in)) != EOF) {
    if (isWordChar(c)) {
      word.clear();
      do {
        std::putchar(c);
        word += static_cast<char>(c);
      } while ((c = std::getc(in)) != EOF && isWordChar(c));
      if (c == EOF) return;
      suffixIfListed(word.c_str());
      std::putchar(c);
      if ((c == '"' || c == '\'') && !copyLiteral(in, c)) return;
    } else if (c == '/') {
      const int next = std::getc(in);
      if (next == '*') {
        std::putchar('/');
        std::putchar('*');
        if (!copyBlockComment(in)) return;
      } else if (next == '/') {
        std::putchar('/');
        std::putchar('/');
        if (!copyLine(in)) return;
      } else {
        if (next != EOF) std::ungetc(next, in);
        std::putchar('/');
        lineStart = false;
      }
    } else if (c == '#' && lineStart) {
      std::putchar(c);
      if (!copyLine(in)) return;
    } else {
      std::putchar(c);
      if (!std::isspace(c)) lineStart = false;
      if (c == '\n') lineStart = true;
      if ((c == '"' || c == '\'') && !copyLiteral(in, c)) return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  slotCount = 1;
  keywords = static_cast<char**>(std::malloc(sizeof(char*)));
  if (argc != 4) {
    std::fprintf(stderr, "%s <input file> <keywords file> <suffix>\n", argv[0]);
    std::fprintf(stderr, "Add the suffix to keywords\n");
    return 255;
  }
  std::FILE* file = std::fopen(argv[2], "r");
  if (file == nullptr) {
    std::fprintf(stderr, "Cannot open %s\n", argv[2]);
    return 255;
  }
  std::string line;
  while (readLine(file, line)) addKeyword(line);
  std::fclose(file);
  suffix = argv[3];
  std::FILE* in = std::fopen(argv[1], "r");
  if (in == nullptr) {
    std::fprintf(stderr, "Cannot open %s\n", argv[1]);
    return 255;
  }
  filter(in);
  std::fclose(in);
  return std::fflush(stdout) == 0 ? 0 : 255;
}
