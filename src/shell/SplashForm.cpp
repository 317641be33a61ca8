/*
 * Builds a borderless box of fixed size, centred on the primary screen, with one label for the
 * title picture or product name and one for the status line. The constructor settles once which of
 * the two is shown, and that choice also sets the layout. Callers then send progress texts through
 * SetLabel, and a mouse press closes the box early.
 */
#include "shell/SplashForm.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include "app/Application.h"
#include "showdata/EnvironmentData.h"

namespace qzt::shell {
namespace {
const QColor kTeal(0x00, 0x80, 0x80);
}

SplashForm::SplashForm(const std::string& programFolder)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kTeal);
  pal.setColor(QPalette::WindowText, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  image_ = new QLabel(this);
  image_->setAlignment(Qt::AlignCenter);
  // No separator is added between the two parts, so one of them has to bring it.
  const QString path = QString::fromStdString(programFolder + kTitleBitmapName);
  QPixmap picture;
  // A file that exists but does not decode also takes the caption branch, so hasPicture_ means
  // that a picture is really shown.
  if (QFileInfo::exists(path) && picture.load(path)) {
    hasPicture_ = true;
    image_->setPixmap(picture);
    image_->setFrameStyle(QFrame::NoFrame);
  } else {
    image_->setText(QString::fromUtf8(kProductName));
    image_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    image_->setLineWidth(2);
    QFont font = image_->font();
    font.setPixelSize(28);
    font.setBold(true);
    image_->setFont(font);
  }
  setFixedSize(kWidth, kHeight);
  label_ = new QLabel(this);
  label_->setAlignment(Qt::AlignCenter);
  const int labelHeight = 24;
  if (hasPicture_) {
    // The image takes the picture's own size, centred on the panel.
    const QSize size = picture.size();
    image_->setGeometry((kWidth - size.width()) / 2, (kHeight - size.height()) / 2, size.width(),
                        size.height());
  } else {
    image_->setGeometry(8, 8, kWidth - 16, kHeight - 16 - labelHeight);
  }
  // The line spans y 330 to 354 of 358, so a full-size picture reaches under it and the label has
  // to lie on top. The caption ends at 326 and stays clear.
  label_->setGeometry(0, kHeight - labelHeight - 4, kWidth, labelHeight);
  label_->raise();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
}

QString SplashForm::Label() const { return label_->text(); }

void SplashForm::SetLabel(std::string_view text) {
  label_->setText(QString::fromUtf8(text.data(), int(text.size())));
  // repaint() draws now, while update() would wait for an event loop that may not run during
  // start-up.
  label_->repaint();
}

void SplashForm::mousePressEvent(QMouseEvent*) { close(); }

}  // namespace qzt::shell
