#pragma once
#include <QString>
#include <QWidget>

namespace tenvora {

// The flag of a country code with rounded corners (radius 4): its flag picture from the colour
// emoji font when one is installed, else the code in a rounded box.
class CountryFlagView : public QWidget {
  Q_OBJECT
 public:
  CountryFlagView(QString code, int height, int width, QWidget* parent = nullptr);
  const QString& code() const { return code_; }
  // Whether the picture comes from the emoji font (false: the code box).
  bool drawsPicture() const;
  QSize sizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString code_;
  QString flag_;
};

// The flag of a country code at a size; smallCountryFlag is 18 high and 24 wide.
QWidget* countryFlag(const QString& code, int height, int width, QWidget* parent = nullptr);
QWidget* smallCountryFlag(const QString& code, QWidget* parent = nullptr);

// The flag emoji of a two-letter code (its regional indicator pair); empty for any other text.
QString flagEmoji(const QString& code);

// Whether a colour emoji font is available to draw flags.
bool emojiFlagsAvailable();

}  // namespace tenvora
