// The window of one board settings form inside the main frame: 700 by 415 pixels at first for a
// font of the base units 6 by 13 (8-point text at 96 dots per inch), as much more as the user's
// font is larger so that the whole form shows, with the form's fixed title whatever the
// document, and scroll bars when the window is made smaller than the form.
// Closing the last window of a document asks about saving it.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include "bellmor_view.h"
#include "document_manager.h"

namespace bellmor::dunmore {

class CBellmorChildFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  static constexpr int kInitialWidth = 700;
  static constexpr int kInitialHeight = 415;
  static constexpr int kDrawnBaseX = 6;
  static constexpr int kDrawnBaseY = 13;

  CBellmorChildFrame(CBellmorDoc& document, docview::DocumentManager& documents,
                     const BoardAccess& access, QWidget* parent = nullptr);
  ~CBellmorChildFrame() override;

  CBellmorView& View() const { return *m_view; }
  CBellmorDoc& Document() const { return *m_document; }

  // Closes the window without the save question: its document is closing.
  void CloseWithDocument();

  // The initial size, which shows the whole form; Cascade gives each window this size.
  QSize sizeHint() const override { return m_wholeForm; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  docview::DocumentManager& m_documents;
  // Guarded: the document may end before the window is deleted.
  QPointer<CBellmorDoc> m_document;
  CBellmorView* m_view;
  QSize m_wholeForm;
  bool m_documentClosing = false;
};

}  // namespace bellmor::dunmore
