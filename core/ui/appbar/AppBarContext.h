#pragma once
#include <QObject>
#include <QString>

#include <functional>

namespace tenvora {

// What the bar needs of the session: the three kinds of authentication state it tells apart.
enum class AppBarAuthPhase { success, loading, other };

// What the bar reads of the session and the router. The account side sets the phase on each change
// of the authentication state; the router sets its functions at start-up.
class AppBarContext : public QObject {
  Q_OBJECT
 public:
  static AppBarContext& instance();

  AppBarAuthPhase authPhase() const { return phase_; }
  void setAuthPhase(AppBarAuthPhase phase);

  std::function<QString()> location;   // the router's current location, "/home"
  std::function<bool()> canGoBack;
  std::function<void()> goBack;

  QString currentLocation() const { return location ? location() : QString(); }

 Q_SIGNALS:
  void authPhaseChanged();

 private:
  AppBarAuthPhase phase_ = AppBarAuthPhase::other;
};

// The leading control of a bar, decided from where the page sits and the session.
struct AppBarLeading {
  enum class Kind { none, menu, back };
  Kind kind = Kind::none;
  bool menuDisabled = false;
  bool suppressAutomaticLeading = false;
  bool operator==(const AppBarLeading&) const = default;
};

AppBarLeading appBarLeading(bool isFirst, bool showMenuButton, AppBarAuthPhase phase, const QString& location);

}  // namespace tenvora
