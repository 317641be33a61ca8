// Qt's own dialogs speak Japanese.
#include "shell/QtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace qzt::shell {
namespace {

[[maybe_unused]] QString FileDialogButton(QFileDialog::AcceptMode mode, QDialogButtonBox::StandardButton which) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  if (!buttons) return {};
  QPushButton* button = buttons->button(which);
  return button ? button->text() : QString();
}

TEST(QtTranslations, FileDialogsAndQuestionsShowJapaneseButtons) {
  const std::unique_ptr<QTranslator> texts = InstallJapaneseQtTexts();
  ASSERT_NE(texts, nullptr) << "Qt's translations are installed with the program's packages";
#if !defined(__SANITIZE_THREAD__)
  // The file dialog starts Qt's own file-information thread; Qt is not built for the thread
  // sanitizer, which then takes its hand-overs for races. The other builds check it.
  EXPECT_EQ(FileDialogButton(QFileDialog::AcceptOpen, QDialogButtonBox::Open), "開く(&O)");
  EXPECT_EQ(FileDialogButton(QFileDialog::AcceptSave, QDialogButtonBox::Save), "保存(&S)");
  EXPECT_EQ(FileDialogButton(QFileDialog::AcceptOpen, QDialogButtonBox::Cancel), "キャンセル");
#endif
  QMessageBox question(QMessageBox::Question, "?", "?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(question.button(QMessageBox::Yes)->text(), "はい(&Y)");
  EXPECT_EQ(question.button(QMessageBox::No)->text(), "いいえ(&N)");
  QCoreApplication::removeTranslator(texts.get());  // the other tests see Qt as it comes
}

}  // namespace
}  // namespace qzt::shell
