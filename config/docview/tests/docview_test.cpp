/*
 * Drives a DocumentManager and its RecentFileList without windows: a text-only document stands for
 * real content, and scripted prompts answer the questions and record them. Tests create, open,
 * edit and close documents through the manager, then compare titles, recorded questions, signals,
 * files and the list kept in QSettings. The fixture builds the list, the manager and a temporary
 * folder anew for each test, but QSettings is shared by the whole process. Two prompt classes call
 * back into the manager from inside a question to test reentrant opening and closing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <optional>

#include "document_manager.h"
#include "scripted_prompts.h"

namespace bellmor::docview {
namespace {

using testing::ScriptedPrompts;
using Answer = UserPrompts::Answer;

// A document whose file is its text; a file starting with "bad" cannot be loaded.
class TextDocument : public Document {
 public:
  QString text = QStringLiteral("new");

 protected:
  // An empty result means success, any other text is the error to show. The text member is
  // replaced only after the content has passed the check, so a refused file leaves the document's
  // earlier text in place.
  QString Load(const QString& path) override {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("Failed to open document.");
    const QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QLatin1String("bad"))) return QStringLiteral("Unexpected file format.");
    text = content;
    return QString();
  }
  QString Store(const QString& path) const override {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("Failed to save document.");
    file.write(text.toUtf8());
    return QString();
  }
};

// Fields are separated by line feeds; the leading one leaves the window title, the first field,
// empty.
const QString kTemplate = QStringLiteral(
    "\nBellmor\nBellmor Multi-channel Amplifier/Filter Board\nBellmor Files (*.BMR)\n.BMR\n"
    "Dunmore.Document.Bellmor\nDunmore Bellmor Document");

class DocviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The profile outlives a test, so it is emptied before the list is built; otherwise paths
    // added by one test would turn up in the next.
    QSettings().clear();
    recent = std::make_unique<RecentFileList>(10);
    manager = std::make_unique<DocumentManager>(documentTemplate, *recent, prompts);
  }

  QString Path(const QString& name) const { return folder.filePath(name); }
  void Write(const QString& name, const QByteArray& content) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  QTemporaryDir folder;
  DocumentTemplate documentTemplate{kTemplate, [] { return std::make_unique<TextDocument>(); }};
  std::unique_ptr<RecentFileList> recent;
  ScriptedPrompts prompts;
  // Declared last and so destroyed first, while the template, the list and the prompts it was
  // built with still exist.
  std::unique_ptr<DocumentManager> manager;
};

TEST_F(DocviewTest, TemplateGivesFieldsTitlesAndExtension) {
  EXPECT_EQ(documentTemplate.DocString(DocumentTemplate::kWindowTitle), "");
  EXPECT_EQ(documentTemplate.DocString(DocumentTemplate::kFilterName), "Bellmor Files (*.BMR)");
  EXPECT_EQ(documentTemplate.DocString(DocumentTemplate::kRegFileTypeId),
            "Dunmore.Document.Bellmor");
  EXPECT_EQ(manager->NewDocument()->Title(), "Bellmor1");
  EXPECT_EQ(manager->NewDocument()->Title(), "Bellmor2");
  EXPECT_EQ(documentTemplate.WithDefaultExtension("/x/setting"), "/x/setting.BMR");
  EXPECT_EQ(documentTemplate.WithDefaultExtension("/x/setting.bin"), "/x/setting.bin");
}

TEST_F(DocviewTest, SaveQuestionOnlyForModifiedDocumentsAndItsAnswers) {
  Document* plain = manager->NewDocument();
  EXPECT_TRUE(manager->CloseDocument(*plain));
  EXPECT_TRUE(prompts.asked.isEmpty());

  Document* edited = manager->NewDocument();
  edited->SetModifiedFlag();
  prompts.answer = Answer::Cancel;
  EXPECT_FALSE(manager->CloseDocument(*edited));
  // The number is not reused: Bellmor1 is closed by now, yet the next untitled document is
  // Bellmor2.
  EXPECT_EQ(prompts.asked, QStringList{"Bellmor2"});
  EXPECT_EQ(manager->Documents().size(), 1);

  // Yes saves first; the untitled document asks for a name and gets the extension.
  prompts.answer = Answer::Yes;
  prompts.savePath = Path("kept");
  QSignalSpy closing(manager.get(), &DocumentManager::DocumentClosing);
  EXPECT_TRUE(manager->CloseDocument(*edited));
  EXPECT_EQ(closing.count(), 1);
  EXPECT_TRUE(QFile::exists(Path("kept.BMR")));
  EXPECT_EQ(recent->Files(), QStringList{Path("kept.BMR")});
}

// The save question waits for the user while the program goes on serving, for example open
// requests from the desktop, which add documents.
class PromptsThatOpenDocuments : public ScriptedPrompts {
 public:
  explicit PromptsThatOpenDocuments(DocumentManager& manager) : m_manager(manager) {}
  Answer AskSaveChanges(const QString& title) override {
    // Twenty additions per question make the document list grow while CloseAll works through it,
    // which would upset a loop that holds iterators or references into the list.
    for (int i = 0; i < 20; ++i) m_manager.NewDocument();
    return ScriptedPrompts::AskSaveChanges(title);
  }

 private:
  DocumentManager& m_manager;
};

TEST_F(DocviewTest, CloseAllCopesWithDocumentsOpenedWhileItAsks) {
  PromptsThatOpenDocuments busy(*manager);
  manager->SetPrompts(busy);
  manager->NewDocument()->SetModifiedFlag();
  manager->NewDocument()->SetModifiedFlag();
  // The inherited answer is No, so nothing is saved. The two questions add 40 unmodified documents
  // to the first 2, and all 42 must go, with no question for the added ones.
  EXPECT_TRUE(manager->CloseAll());
  EXPECT_EQ(busy.asked, (QStringList{"Bellmor1", "Bellmor2"}));
  EXPECT_TRUE(manager->Documents().isEmpty());
}

// A second close of the same document while its question waits, as from a double click on the
// form's OK, asks nothing more and leaves the outcome to the answer on screen.
class PromptsThatCloseAgain : public ScriptedPrompts {
 public:
  explicit PromptsThatCloseAgain(DocumentManager& manager) : m_manager(manager) {}
  Answer AskSaveChanges(const QString& title) override {
    // The flag is raised before the nested close, so a manager that did ask again would get a
    // plain answer instead of endless recursion.
    if (document && !m_closedAgain) {
      m_closedAgain = true;
      secondClose = m_manager.CloseDocument(*document);
    }
    return ScriptedPrompts::AskSaveChanges(title);
  }
  Document* document = nullptr;
  std::optional<bool> secondClose;

 private:
  DocumentManager& m_manager;
  bool m_closedAgain = false;
};

TEST_F(DocviewTest, ClosingADocumentAgainWhileItsQuestionWaitsAsksOnce) {
  PromptsThatCloseAgain twice(*manager);
  manager->SetPrompts(twice);
  twice.document = manager->NewDocument();
  twice.document->SetModifiedFlag();
  QSignalSpy closing(manager.get(), &DocumentManager::DocumentClosing);
  EXPECT_TRUE(manager->CloseDocument(*twice.document));
  EXPECT_EQ(twice.asked, QStringList{"Bellmor1"});
  // An empty optional is not equal to false, so this also proves that the nested close took place.
  EXPECT_EQ(twice.secondClose, false);
  EXPECT_EQ(closing.count(), 1);
  EXPECT_TRUE(manager->Documents().isEmpty());
}

TEST_F(DocviewTest, CloseAllAsksEachModifiedDocumentAndStopsAtCancel) {
  manager->NewDocument()->SetModifiedFlag();
  manager->NewDocument();
  manager->NewDocument()->SetModifiedFlag();
  prompts.answer = Answer::Cancel;
  // Cancel at the first question ends the run with all three documents still open. The record is
  // then cleared so that the second run's questions stand alone.
  EXPECT_FALSE(manager->CloseAll());
  EXPECT_EQ(manager->Documents().size(), 3);
  prompts.asked.clear();
  prompts.answer = Answer::No;
  EXPECT_TRUE(manager->CloseAll());
  EXPECT_EQ(prompts.asked, (QStringList{"Bellmor1", "Bellmor3"}));
  EXPECT_TRUE(manager->Documents().isEmpty());
}

TEST_F(DocviewTest, OpenReportsFailuresReusesOpenDocumentsAndFeedsTheRecentList) {
  Write(QStringLiteral("good.BMR"), "content");
  Write(QStringLiteral("bad.BMR"), "bad content");
  // Listed beforehand, so that the last check can show that a failed open takes the path off the
  // recent list.
  recent->Add(Path("bad.BMR"));
  Document* good = manager->OpenDocument(Path("good.BMR"));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->Title(), "good.BMR");
  EXPECT_FALSE(good->IsModified());
  QSignalSpy reopened(manager.get(), &DocumentManager::DocumentReopened);
  EXPECT_EQ(manager->OpenDocument(Path("good.BMR")), good);
  EXPECT_EQ(reopened.count(), 1);
  EXPECT_EQ(manager->OpenDocument(Path("bad.BMR")), nullptr);
  EXPECT_EQ(manager->OpenDocument(Path("missing.BMR")), nullptr);
  EXPECT_EQ(prompts.errors, (QStringList{"Unexpected file format.", "Failed to open document."}));
  EXPECT_EQ(recent->Files(), QStringList{Path("good.BMR")});
}

TEST_F(DocviewTest, RecentListKeepsTenNewestFirstInTheProfile) {
  // Adding f0 to f11 to a list of ten drops f0 and f1. Adding f5 again moves it to the front
  // instead of storing it twice, which gives f5, f11, f10 and so on down to f2.
  for (int i = 0; i < 12; ++i) recent->Add(Path(QStringLiteral("f%1.BMR").arg(i)));
  recent->Add(Path("f5.BMR"));
  EXPECT_EQ(recent->Files().size(), 10);
  EXPECT_EQ(recent->Files().first(), Path("f5.BMR"));
  EXPECT_EQ(recent->Files()[1], Path("f11.BMR"));
  EXPECT_FALSE(recent->Files().contains(Path("f1.BMR")));
  QSettings profile;
  EXPECT_EQ(profile.value("Recent File List/File1").toString(), Path("f5.BMR"));
  EXPECT_EQ(profile.value("Recent File List/File10").toString(), recent->Files().last());
  EXPECT_FALSE(profile.contains("Recent File List/File11"));
  EXPECT_EQ(RecentFileList(10).Files(), recent->Files());
}

TEST_F(DocviewTest, RecentListIsStoredAtOnceOverALockLeftByAKilledWriter) {
  const QString lock = QSettings().fileName() + QStringLiteral(".lock");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).path()));
  QFile abandoned(lock);
  ASSERT_TRUE(abandoned.open(QIODevice::WriteOnly));  // empty and flocked by nobody
  abandoned.close();
  QElapsedTimer timer;
  timer.start();
  recent->Add(Path("after-a-kill.BMR"));
  EXPECT_LT(timer.elapsed(), 5000) << "waited out the stale-lock timeout";
  EXPECT_EQ(QSettings().value("Recent File List/File1").toString(), Path("after-a-kill.BMR"));
  EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(DocviewTest, WindowCountDecidesWhenClosingAsksAndEndsTheDocument) {
  Document* document = manager->NewDocument();
  document->AddView();
  document->AddView();
  document->SetModifiedFlag();
  prompts.answer = Answer::Cancel;
  // With two windows open, closing one leaves the document a window, so the answer is yes without
  // a question although the document is modified and the script says Cancel.
  EXPECT_TRUE(manager->CanCloseView(*document));
  manager->ViewClosed(*document);
  EXPECT_FALSE(manager->CanCloseView(*document));
  EXPECT_EQ(prompts.asked.size(), 1);
  // ViewClosed reports a window that is already gone: the last one ends the document, whatever was
  // answered before.
  manager->ViewClosed(*document);
  EXPECT_TRUE(manager->Documents().isEmpty());
}

}  // namespace
}  // namespace bellmor::docview
