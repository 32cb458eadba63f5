#pragma once
#include <QStringList>

class QWidget;

namespace tenvora {

class TourHost;

// The tour host above a view (the root view's overlay), or none.
TourHost* tourHostOf(QWidget* context);

// Starts a guided tour over the context's targets of these keys, in order. Fails (false, logged) when
// no host is above the view, while another tour runs, or when none of the targets is shown.
bool startTour(QWidget* context, const QStringList& keys);

}  // namespace tenvora
