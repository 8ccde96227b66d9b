// The Qt widgets behind windows: the client area of a registered class's window, and the
// top-level frame that carries a caption, a menu bar and, for dialogs, the Enter and Escape keys.
#pragma once

#include <QMainWindow>
#include <QWidget>

#include "winui/types.h"

namespace winui {

// Counts a running Qt event handler of the layer, so that a window destroyed from inside one is
// deleted once the handler has returned.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
};

class ClientWidget : public QWidget {
 public:
  ClientWidget(HWND handle, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void sendMouse(UINT message, QMouseEvent* event);
  HWND handle_;
};

class FrameWidget : public QMainWindow {
 public:
  FrameWidget(HWND handle, QWidget* owner, bool dialog);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  HWND handle_;
};

}  // namespace winui
