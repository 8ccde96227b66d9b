/*
 * Draws a chart by handing it as JSON to a separate helper program and writing the pictures that
 * come back. The helper is found from the tool's own location and started with a pipe on its
 * standard input and another on its standard output. Its reply is one JSON object with the PNG in
 * base64 and the SVG as text, and both must be there before either file is written. Each failure
 * is reported where it is found, so callers only pass the false on.
 */
#include "plot_helper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "command.h"
#include "platform/files.h"

extern char** environ;

namespace bellmor::tool {
namespace {

// Two charts' pictures are a few hundred kilobytes; more is not an answer of the helper.
constexpr qsizetype kMaxReplyBytes = 64 * 1024 * 1024;

// Installed, the helper lives in libexec (BELLMOR_PLOT_HELPER, relative to the tool's folder);
// in the build tree beside the tool.
std::optional<std::string> helperPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  for (const std::filesystem::path& candidate :
       {self.parent_path() / BELLMOR_PLOT_HELPER, self.parent_path() / "bellmor-plot"})
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  return std::nullopt;
}

// A write may take only part of the bytes: after 65536 of 100000 the next one starts there with
// 34464 left. A signal's interruption is simply retried.
bool writeAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t wrote = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += wrote;
  }
  return true;
}

// Reads until the other side has closed the pipe. The limit is checked after each part, so memory
// use stays bounded at about that size.
std::optional<QByteArray> readAll(int fd) {
  QByteArray bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, got);
    if (bytes.size() > kMaxReplyBytes) return std::nullopt;
  }
}

// Runs the helper with `input` on its standard input; its reply, or none after reporting. The
// helper's own errors reach standard error directly, and are not told a second time.
std::optional<QByteArray> runHelper(const std::string& helper, const QByteArray& input) {
  // The -1 marks ends that were never opened, so the failure path closes only real ones.
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    // Kept at once, because close() may change errno.
    const int error = errno;
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
    fail(kFailure, std::string("cannot start the drawing helper: ") + std::strerror(error));
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipes are close-on-exec, but the copies made here are not, so the helper keeps just its
  // standard input and output of them.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  char* argv[] = {const_cast<char*>(helper.c_str()), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The helper's ends must be closed here: while the tool itself held out[1], readAll would never
  // see the end of the reply.
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    fail(kFailure, "cannot start the drawing helper " + helper + ": " + std::strerror(spawned));
    return std::nullopt;
  }
  // A helper that ends early closes its input: that is its report, not a reason to die here.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  // Set only after the spawn, because an ignored signal stays ignored in a started program.
  sigaction(SIGPIPE, &ignore, &previous);
  writeAll(in[1], input);
  // Tells the helper that its input is complete; left open, a helper reading to the end would wait
  // while the tool waits for its reply.
  close(in[1]);
  std::optional<QByteArray> reply = readAll(out[0]);
  // Closed before the wait, so that a helper still writing after readAll gave up gets an error
  // instead of blocking for good.
  close(out[0]);
  sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    fail(kFailure, "the drawing helper " + helper + " ended with signal " +
                       std::to_string(WTERMSIG(status)));
    return std::nullopt;
  }
  if (WEXITSTATUS(status) != 0) return std::nullopt;
  if (!reply) fail(kFailure, "the drawing helper " + helper + " answered too much");
  return reply;
}

bool writeOrReport(const std::string& path, const QByteArray& bytes) {
  std::string reason;
  if (platform::writeFileAtomically(path, std::string_view(bytes.constData(), bytes.size()), {},
                                    &reason))
    return true;
  fail(kFailure, "cannot write " + path + ": " + reason);
  return false;
}

}  // namespace

bool drawChartFiles(const plot::ChartDescription& chart, const std::string& path) {
  const std::optional<std::string> helper = helperPath();
  if (!helper) {
    fail(kFailure, "the drawing helper bellmor-plot is not installed beside the tool (plot needs it)");
    return false;
  }
  const std::optional<QByteArray> reply =
      runHelper(*helper, QJsonDocument(plot::chartJson(chart)).toJson(QJsonDocument::Compact));
  if (!reply) return false;
  // Broken JSON gives an empty object and a missing key an empty string, so the one check for
  // empty pictures catches these cases too.
  const QJsonObject pictures = QJsonDocument::fromJson(*reply).object();
  const QByteArray png = QByteArray::fromBase64(pictures["png"].toString().toLatin1());
  const QByteArray svg = pictures["svg"].toString().toUtf8();
  if (png.isEmpty() || svg.isEmpty()) {
    fail(kFailure, "the drawing helper " + *helper + " gave no pictures");
    return false;
  }
  // A failed PNG skips the SVG, which keeps it to one report.
  return writeOrReport(path + ".png", png) && writeOrReport(path + ".svg", svg);
}

}  // namespace bellmor::tool
