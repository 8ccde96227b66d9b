// Loading plug-ins: open the library, bind it with SetupVeruDLL, finish it with FinishVeruDLL.
#include <dlfcn.h>

#include "host.h"

namespace daqhost {

QString Host::loadPlugin(const QString& path) {
  if (!window_) return QStringLiteral("the host window is not open");
  void* library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library)
    return QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(dlerror()));
  // dlopen hands out the same library again; binding it a second time would register its
  // variables, menu popup and classes twice.
  for (const auto& loaded : plugins_)
    if (loaded->library == library) {
      dlclose(library);
      return QStringLiteral("%1 is already loaded (as %2)").arg(path, loaded->path);
    }
  auto setup = reinterpret_cast<DaqSetupProc>(dlsym(library, "SetupVeruDLL"));
  auto finish = reinterpret_cast<DaqFinishProc>(dlsym(library, "FinishVeruDLL"));
  if (!setup || !finish) {
    dlclose(library);
    return QStringLiteral("%1 is not a plug-in: it lacks SetupVeruDLL or FinishVeruDLL").arg(path);
  }
  auto plugin = std::make_unique<Plugin>();
  plugin->path = path;
  plugin->library = library;
  plugin->finish = finish;
  Plugin* added = plugin.get();
  // The plug-in stays loaded even when it does not bind: what it registered before the failure
  // (variables, menu entries) still points into it.
  plugins_.push_back(std::move(plugin));
  added->bound = setup(window_) != 0;
  if (!added->bound)
    return QStringLiteral("%1 did not bind to the host (SetupVeruDLL answered 0)").arg(path);
  return QString();
}

void Host::finishPlugins() {
  for (auto& plugin : plugins_) plugin->finish(0);
  // The libraries stay mapped until the process ends: module classes, window classes and
  // resources registered by them may still be reached while the rest of the host shuts down.
  plugins_.clear();
}

}  // namespace daqhost
