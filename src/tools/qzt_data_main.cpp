// qzt-data: the data tool for operators and scripts (init, info, report).
#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: qzt-data init DIR | info DIR | report KIND DIR OUT\n");
    return 2;
  }
  std::fprintf(stderr, "qzt-data: not built yet\n");
  return 2;
}
