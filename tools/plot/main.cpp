// bellmor-plot: the drawing helper of "bellmor plot", which runs it only for plots, so that the
// tool itself needs no graphics libraries. Reads one chart as JSON (chart_data.h) on standard
// input and writes {"png": <base64>, "svg": <text>} on standard output; the tool writes the
// files. It draws without a display and keeps Qt's own warnings to itself: errors go to standard
// error as one line each.
#include <unistd.h>

#include <QGuiApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <string>

#include "chart_data.h"
#include "chart_painter.h"

namespace {

// A chart is a few thousand points; more is not a chart from the tool.
constexpr qsizetype kMaxInputBytes = 16 * 1024 * 1024;

int fail(const std::string& message) {
  std::fprintf(stderr, "bellmor plot: %s\n", message.c_str());
  return 1;
}

// Qt's notes and warnings (fonts, runtime folder, platform) say nothing that a plot's user can
// act on; its errors are still told.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "bellmor plot: %s\n", text.toLocal8Bit().constData());
}

std::optional<QByteArray> readInput() {
  QByteArray input;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) return input;
    if (got < 0) return std::nullopt;
    input.append(buffer, got);
    if (input.size() > kMaxInputBytes) return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<QByteArray> input = readInput();
  if (!input) return fail("the chart on standard input could not be read (or is too large)");
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(*input, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject())
    return fail("the chart on standard input is not a JSON object");
  std::string problem;
  const auto chart = bellmor::plot::chartFromJson(document.object(), &problem);
  if (!chart) return fail("the chart on standard input holds " + problem);

  qInstallMessageHandler(quietMessages);
  // Charts are files: drawn offscreen, with a runtime folder of this run's own where the session
  // has none, so that Qt makes no shared fallback in /tmp.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::optional<QTemporaryDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime.emplace();
    if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
  }
  const QGuiApplication application(argc, argv);

  const QByteArray png = bellmor::plot::chartPng(*chart);
  const QByteArray svg = bellmor::plot::chartSvg(*chart);
  if (png.isEmpty() || svg.isEmpty()) return fail("the chart could not be drawn");
  const QByteArray reply =
      QJsonDocument(QJsonObject{{"png", QString::fromLatin1(png.toBase64())},
                                {"svg", QString::fromUtf8(svg)}})
          .toJson(QJsonDocument::Compact);
  if (std::fwrite(reply.constData(), 1, static_cast<size_t>(reply.size()), stdout) !=
          static_cast<size_t>(reply.size()) ||
      std::fflush(stdout) != 0)
    return fail("the drawn chart could not be handed back");
  return 0;
}
