/*
 * Shows a small window with the program's icon, name and stored version, which a mouse press
 * closes. The constructor reads the version from the settings and fills the labels, mostly from
 * constants in the header. The text getters read the labels back, so they return what is on the
 * screen and not a separate copy.
 */
#include "vellam32/frame/about.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "runtime/ui/registry.h"
#include "vellam32/frame/dispatcher.h"
#include "vellam32/frame/programwindows.h"
#include "vellam32/frame/toolicons.h"
#include "vmfil32/store/settings.h"

namespace v32 {

QString aboutVersionLine(int32_t storedVersion) {
  char digits[32];
  // The width of four is a minimum: 5 gives 0.05 and 1205 gives 12.05. The longest int32_t value
  // takes 12 characters, well within the buffer.
  std::snprintf(digits, sizeof digits, "%4.2f", storedVersion / 100.0);
  return QStringLiteral("Program version ") + QString::fromLatin1(digits);
}

namespace {

int32_t storedVersion() {
  int32_t value = 0;
  std::string unused;
  Konfig(KonfigGet1, CfgProgramVersion, value, unused);
  return value;
}

QLabel* addLabel(QVBoxLayout* layout, const QString& text) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  // Presses pass through the label to the box, where mousePressEvent handles them.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(label);
  return label;
}

const bool aboutRegistered = registerProgramWindow("About", [] { return new AboutBox; });

}  // namespace

AboutBox::AboutBox() {
  (void)aboutRegistered;
  const QString version = aboutVersionLine(storedVersion());
  setRegistration(std::string(rt::ui::NotToolsGroup), "About");
  setAnswersBringToFront(false);
  setHelpTopic(kAboutHelpTopic);
  setWindowTitle(QString::fromLatin1(kAboutCaption));
  auto* layout = new QVBoxLayout(this);
  logo_ = new QLabel;
  logo_->setObjectName(QStringLiteral("logo"));
  logo_->setPixmap(programIcon().pixmap(64, 64));
  logo_->setAlignment(Qt::AlignCenter);
  logo_->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(logo_);
  product_ = addLabel(layout, QString::fromLatin1(kAboutProduct));
  // Starts from the label's own font, so only size and weight change and the other labels keep
  // theirs.
  QFont big = product_->font();
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  product_->setFont(big);
  subtitle_ = addLabel(layout, QString::fromLatin1(kAboutSubtitle));
  version_ = addLabel(layout, version);
  platform_ = addLabel(layout, QString::fromLatin1(kAboutPlatform));
  release_ = addLabel(layout, QString::fromLatin1(kAboutRelease));
  restoreNormalCursor();
}

QString AboutBox::productText() const { return product_->text(); }
QString AboutBox::subtitleText() const { return subtitle_->text(); }
QString AboutBox::versionText() const { return version_->text(); }
QString AboutBox::platformText() const { return platform_->text(); }
QString AboutBox::releaseText() const { return release_->text(); }

void AboutBox::onRefocus() { update(); }

void AboutBox::mousePressEvent(QMouseEvent* e) {
  e->accept();
  // closing() keeps another press during the close from calling closeWindow a second time.
  if (!closing()) closeWindow();
}

}  // namespace v32
