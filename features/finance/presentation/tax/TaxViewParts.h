#pragma once
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {
class CraftedButton;
class TextView;
}  // namespace tenvora

namespace tenvora::taxview {

// Small building blocks shared by the tax views.
QWidget* taxCard(const QString& title, const QList<QWidget*>& body, const QList<QWidget*>& headerTrailing = {});
// The label on the left, the value on the right.
QWidget* labeledRow(const QString& label, QWidget* value);
QWidget* pairRow(QWidget* left, QWidget* right);
QWidget* withLeadingText(const QString& text, QWidget* widget);
QWidget* divider();
TextView* titleText(const QString& text);
TextView* captionText(const QString& text);  // grey, wrapping
TextView* bodyText(const QString& text);
TextView* valueText(int weight = 600, std::function<QColor()> color = {});
CraftedButton* iconButton(const UiIcon& icon, std::function<QColor()> color, std::function<void()> onPressed);

}  // namespace tenvora::taxview
