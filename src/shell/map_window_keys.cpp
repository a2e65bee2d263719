// The worksheet window's keyboard: its own Alt+letter mnemonics win over the
// main menu's while the focus is inside it, and Tab walks each control-panel
// page in the order the controls stand on it.
#include "shell/map_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace kartavel {

namespace {

bool HasMnemonic(const QString &text, int key)
{
    return QKeySequence::mnemonic(text) == QKeySequence(Qt::ALT | Qt::Key(key));
}

bool Reachable(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled();
}

// The control a mnemonic of this window stands for, or nullptr; `tab` is
// set when it names a tab of `tabs`.
QWidget *MnemonicTarget(QWidget *window, QTabWidget *tabs, int key, int *tab)
{
    *tab = -1;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!Reachable(w))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (Reachable(label->buddy()) && HasMnemonic(label->text(), key))
                return label->buddy();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (HasMnemonic(button->text(), key))
                return button;
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            if (HasMnemonic(group->title(), key))
                return group;
        }
    }
    if (tabs && Reachable(tabs)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabEnabled(i) && HasMnemonic(tabs->tabText(i), key)) {
                *tab = i;
                return tabs;
            }
        }
    }
    return nullptr;
}

// A control Tab stops at, not a part of another control (a combo box's
// editor, a list's viewport).
bool OwnTabStop(const QWidget *w, const QWidget *page)
{
    if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
        return false;
    for (const QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p) ||
            qobject_cast<const QAbstractItemView *>(p))
            return false;
    }
    return true;
}

} // namespace

void frmMap::installKeys()
{
    // Alt+letter reaches the application's shortcut map before any widget;
    // a filter on the application sees it first.
    qApp->installEventFilter(this);
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int i) { OrderTabStops(SSTab1->widget(i)); });
}

void frmMap::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    OrderTabStops(SSTab1->currentWidget());
}

void frmMap::OrderTabStops(QWidget *page)
{
    if (!page)
        return;
    struct Stop {
        QWidget *w;
        QRect r;
    };
    QVector<Stop> stops;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (w->isVisibleTo(page) && OwnTabStop(w, page))
            stops.push_back({w, QRect(w->mapTo(page, QPoint(0, 0)), w->size())});
    }
    // Rows first: a control whose middle lies within the band of the row's
    // first control stands in that row; then left to right.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop &a, const Stop &b) { return a.r.top() < b.r.top(); });
    QVector<QVector<Stop>> rows;
    for (const Stop &s : stops) {
        if (!rows.isEmpty()) {
            const QRect &band = rows.back().front().r;
            if (s.r.center().y() >= band.top() && s.r.center().y() <= band.bottom()) {
                rows.back().push_back(s);
                continue;
            }
        }
        rows.push_back({s});
    }
    QWidget *previous = nullptr;
    if (auto *tabs =
            qobject_cast<QTabWidget *>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
        previous = tabs->tabBar();
    for (QVector<Stop> &row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const Stop &a, const Stop &b) { return a.r.left() < b.r.left(); });
        for (const Stop &s : row) {
            if (previous)
                QWidget::setTabOrder(previous, s.w);
            previous = s.w;
        }
    }
}

bool frmMap::runMnemonic(int key)
{
    int tab = -1;
    QWidget *target = MnemonicTarget(this, SSTab1, key, &tab);
    if (!target)
        return false;
    if (tab >= 0) {
        SSTab1->setCurrentIndex(tab);
    } else if (auto *button = qobject_cast<QAbstractButton *>(target)) {
        if (button->focusPolicy() & Qt::TabFocus)
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
    } else if (auto *group = qobject_cast<QGroupBox *>(target)) {
        // The group's first control that takes the focus.
        for (QWidget *c : group->findChildren<QWidget *>()) {
            if (Reachable(c) && (c->focusPolicy() & Qt::TabFocus)) {
                c->setFocus(Qt::ShortcutFocusReason);
                break;
            }
        }
    } else {
        target->setFocus(Qt::ShortcutFocusReason);
    }
    return true;
}

bool frmMap::handleWindowKey(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)) || w != QApplication::focusWidget())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() != Qt::AltModifier)
        return false;
    const int k = key->key();
    if (!((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claiming the key keeps the main menu's Alt+letter from firing;
        // the key press then arrives here.
        int tab = -1;
        if (!MnemonicTarget(this, SSTab1, k, &tab))
            return false;
        event->accept();
        return true;
    }
    return runMnemonic(k);
}

} // namespace kartavel
