/*
 * Wraps one view of a document in an MDI window, counts it in with AddView and out with
 * ViewClosed, and lets the document manager refuse a close.
 */
#include "bellmor_child_frame.h"

#include <QCloseEvent>
#include <QScrollArea>

#include "dialog_units.h"
#include "program_icon.h"

namespace bellmor::dunmore {

CBellmorChildFrame::CBellmorChildFrame(CBellmorDoc& document, docview::DocumentManager& documents,
                                       const BoardAccess& access, QWidget* parent)
    : QMdiSubWindow(parent), m_documents(documents), m_document(&document) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(ProgramIcon());
  auto* scroller = new QScrollArea(this);
  m_view = new CBellmorView(document, access);
  scroller->setWidget(m_view);
  setWidget(scroller);
  const DialogUnits units(TemplateFont(font()));
  m_wholeForm = units.Scaled(QSize(kInitialWidth, kInitialHeight), kDrawnBaseX, kDrawnBaseY);
  resize(m_wholeForm);
  document.AddView();
  // Runs after setWidget because it looks up through the parents for this window to set its title.
  m_view->OnInitialUpdate();
}

CBellmorChildFrame::~CBellmorChildFrame() {
  if (m_document) m_documents.ViewClosed(*m_document);
}

void CBellmorChildFrame::CloseWithDocument() {
  // Set before close, which calls closeEvent at once and would otherwise ask.
  m_documentClosing = true;
  close();
}

void CBellmorChildFrame::closeEvent(QCloseEvent* event) {
  if (!m_documentClosing && !m_documents.CanCloseView(Document())) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

}  // namespace bellmor::dunmore
