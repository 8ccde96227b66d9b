// The least a Qt program of this project does at start: Qt's core application object and one
// line on standard output. startup_bench measures `bellmor --help` against it.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::puts("started");
  return 0;
}
