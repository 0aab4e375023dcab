// The About box: what the program is and which version runs. It registers
// as "About" in NotToolsGroup, does not answer the bring-to-front event and
// keeps no window position; a click anywhere on it closes it.
#pragma once

#include <QString>
#include <cstdint>

#include "runtime/ui/window.h"

class QLabel;

namespace v32 {

inline constexpr const char* kAboutCaption = " About ..";
inline constexpr const char* kAboutHelpTopic = "~Support_and_future_updates";
inline constexpr const char* kAboutProduct = "Vellamor";
inline constexpr const char* kAboutSubtitle = " Mail, CIS Forum & Newsgroup Message Archiver ";
inline constexpr const char* kAboutPlatform = "32-bit";
inline constexpr const char* kAboutRelease = "April 1999";

// "Program version " and the stored version (hundredths) with two decimals
// in four characters: "3.93" for 393.
QString aboutVersionLine(int32_t storedVersion);

class AboutBox : public rt::ui::Window {
  Q_OBJECT

 public:
  AboutBox();
  QString productText() const;
  QString subtitleText() const;
  QString versionText() const;
  QString platformText() const;
  QString releaseText() const;
  const QLabel* logo() const { return logo_; }

 protected:
  void onRefocus() override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  QLabel *logo_, *product_, *subtitle_, *version_, *platform_, *release_;
};

}  // namespace v32
