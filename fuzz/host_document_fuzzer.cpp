// daq-host opening any file as a document, with its main window showing the modules loaded.
#include <stdlib.h>

#include <QApplication>
#include <QString>

#include "fuzz_support.h"
#include "host.h"
#include "main_window.h"

namespace {

struct HostWithWindow {
  daqhost::Host host;
  daqhost::MainWindow window{host};
};

HostWithWindow* theHost = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  new QApplication(*argc, *argv);  // kept for the process's life, like the host below
  theHost = new HostWithWindow;
  // The window layer's one-time set-up (fonts among it) happens here, not in the first input,
  // where it would count as a leak of that input.
  theHost->window.show();
  theHost->window.insertModule(theHost->host.signalSourceClass());
  QApplication::processEvents();
  theHost->host.clearModules();
  QApplication::processEvents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::scratchFolder() / "input.dqh";
  fuzz::writeFile(file, fuzz::bytesOf(data, size));
  theHost->window.openDocument(QString::fromStdString(file.string()));
  QApplication::processEvents();
  return 0;
}
