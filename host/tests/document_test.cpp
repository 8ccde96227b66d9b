// Host documents: the modules round trip byte-exact, and a damaged or foreign document leaves
// the worksheet as it was.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "host_fixture.h"

using host_test::HostTest;

namespace {

// A file that cannot be opened reads as empty, so two unreadable files would compare equal. The
// callers therefore first assert that saveDocument reported no error.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(HostTest, DocumentRoundTripIsByteExact) {
  ASSERT_EQ(loadPlugin(), QString());
  daqhost::Module* source = window->insertModule(host.signalSourceClass());
  daqhost::Module* module = window->insertModule(testClass());
  // The connection makes the file describe a link between two modules, which has to come back as a
  // pointer to the newly loaded source record.
  host.connectInput(module, 0, source);
  std::strcpy(module->record.name, "Amplifier 1");
  // The text is exactly 40 characters, so strcpy writes 41 bytes with the terminator.
  std::strcpy(module->record.description, "forty characters of description text ok!");
  module->record.channelCount = 7;
  // At creation the plug-in stored 5 * 7 + 1 = 36 here, so 0xFF can come back only from the file.
  module->data[5] = 0xFF;
  std::vector<uint8_t> data = module->data;

  QTemporaryDir folder;
  QString path = folder.filePath("sheet.dqh");
  ASSERT_EQ(window->saveDocument(path), QString());
  // An empty worksheet ensures that the modules checked below come from the document.
  host.clearModules();
  ASSERT_EQ(window->openDocument(path), QString());
  ASSERT_EQ(host.modules().size(), 2u);
  daqhost::Module* loaded = host.modules()[1].get();
  EXPECT_EQ(loaded->moduleClass, testClass());
  EXPECT_STREQ(loaded->record.name, "Amplifier 1");
  EXPECT_STREQ(loaded->record.description, "forty characters of description text ok!");
  EXPECT_EQ(int32_t{loaded->record.channelCount}, 7);
  EXPECT_EQ(loaded->data, data);
  EXPECT_EQ(loaded->record.inputs[0], &host.modules()[0]->record);
  EXPECT_TRUE(IsWindow(loaded->record.window));
  // Loading does not create the module anew: it gets 102, not 101.
  TestPluginRecord& record = host_test::pluginRecord();
  EXPECT_EQ(record.messages[record.messageCount - 1].message, uint32_t(DAQHOST_MODULE_LOADED));

  // Saving the loaded worksheet again also catches differences that the field checks above do not
  // name.
  QString again = folder.filePath("again.dqh");
  ASSERT_EQ(window->saveDocument(again), QString());
  EXPECT_EQ(readAll(again), readAll(path));
}

TEST_F(HostTest, DamagedOrForeignDocumentsChangeNothing) {
  ASSERT_EQ(loadPlugin(), QString());
  window->insertModule(testClass());
  QTemporaryDir folder;
  QString path = folder.filePath("sheet.dqh");
  ASSERT_EQ(window->saveDocument(path), QString());
  QByteArray good = readAll(path);
  window->insertModule(host.signalSourceClass());

  auto writeAndOpen = [&](const QByteArray& content) {
    QString broken = folder.filePath("broken.dqh");
    QFile file(broken);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    return window->openDocument(broken);
  };
  EXPECT_FALSE(writeAndOpen(good.left(good.size() - 3)).isEmpty());  // cut short
  EXPECT_FALSE(writeAndOpen(good + "x").isEmpty());                  // trailing bytes
  EXPECT_FALSE(writeAndOpen("not a document").isEmpty());
  QByteArray foreign = good;
  foreign.replace("TESTMOD", "NOSUCHC");
  EXPECT_TRUE(writeAndOpen(foreign).contains("NOSUCHC"));
  // A position off the worksheet: magic, count, class name, name, description, channels, then x, y.
  const qsizetype xAt = 8 + 4 + 2 + 7 + 13 + 41 + 4;
  ASSERT_EQ(good.mid(xAt, 8), QByteArray::fromHex("1800000018000000"));  // the first place, 24, 24
  for (const auto& [offset, value] : {std::pair{xAt, 0x7fffffff}, {xAt + 4, -1}, {xAt, 30001}}) {
    QByteArray far = good;
    for (int i = 0; i < 4; ++i) far[offset + i] = char(uint32_t(value) >> (8 * i));
    EXPECT_TRUE(writeAndOpen(far).contains("off the worksheet")) << value;
  }
  EXPECT_FALSE(window->openDocument(folder.filePath("missing.dqh")).isEmpty());
  EXPECT_EQ(host.modules().size(), 2u);  // the worksheet as it was
}

// File > Save As with a name typed without an extension saves "<name>.dqh", which File > Open
// lists.
TEST_F(HostTest, SaveAsGivesATypedNameTheDocumentExtension) {
  ASSERT_EQ(loadPlugin(), QString());
  window->insertModule(testClass());
  QTemporaryDir folder;
  const QString typed = folder.filePath("sheet");
  QTimer answer;
  // The command below blocks in the modal dialog, so a repeating timer answers it from inside the
  // dialog's event loop.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      // What a person types into the name field.
      dialog->setDirectory(folder.path());
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QStringLiteral("sheet"));
      // QFileDialog::accept is protected. The call through QDialog, where it is public and
      // virtual, still reaches the override.
      static_cast<QDialog*>(dialog)->accept();
    }
  });
  answer.start(10);
  window->command(daqhost::kFileSaveAs);
  EXPECT_TRUE(QFile::exists(typed + ".dqh"));
  EXPECT_FALSE(QFile::exists(typed));
}

}  // namespace
