/*
 * Stores and restores per-user window settings in a user-scope QSettings, where every key is
 * prefixed by the group passed to the constructor. Each Save method has a Restore partner that
 * uses the same key names. Each Restore returns false when its key is absent, so the caller can
 * keep its defaults. For an MDI child, the geometry and state come from its QMdiSubWindow frame
 * rather than from the inner widget.
 */
#include "KV_FormPlacement.h"

#include "KV_ClientDataSet.h"
#include "KV_DBGridEh.h"
#include "KV_DBTreeList.h"

#include <QLayout>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QWidget>

namespace {

// The widget whose frame the user moves: the MDI frame of a child window.
QWidget *frameOf(QWidget *window)
{
    // An MDI child's size and position belong to its QMdiSubWindow, so the frame is the widget
    // that gets saved and moved.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

const QWidget *frameOf(const QWidget *window)
{
    // The const overload reuses the non-const one; frameOf only reads the parent.
    return frameOf(const_cast<QWidget *>(window));
}

bool managedByLayout(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    // True only when the widget is an item of its parent's layout. A widget whose parent has no
    // layout, or that the layout does not hold, can still be moved.
    return parent && parent->layout() && parent->layout()->indexOf(widget) >= 0;
}

} // namespace

// The organisation and application names passed to QSettings fix where the settings are stored;
// the group keeps each window's keys apart.
TFormPlacement::TFormPlacement(const QString &group)
    : m_group(group)
    , m_settings(QSettings::UserScope, QStringLiteral("Tervalon"), QStringLiteral("korvel"))
{}

QString TFormPlacement::SettingsKey(const QString &windowName)
{
    return QStringLiteral("Settings/") + windowName;
}

void TFormPlacement::SavePlacement(const QWidget *window)
{
    const QWidget *frame = frameOf(window);
    const Qt::WindowStates state = frame->windowState();
    // The normal geometry, so that a maximised window comes back maximised over its old
    // normal place.
    const QRect normal = frame->isWindow() && (state & (Qt::WindowMaximized | Qt::WindowMinimized))
                             ? frame->normalGeometry()
                             : frame->geometry();
    m_settings.setValue(key(QStringLiteral("Left")), normal.x());
    m_settings.setValue(key(QStringLiteral("Top")), normal.y());
    m_settings.setValue(key(QStringLiteral("Width")), normal.width());
    m_settings.setValue(key(QStringLiteral("Height")), normal.height());
    // The state is stored as 2 for maximised, 1 for minimised and 0 otherwise; when both flags are
    // set, maximised wins.
    m_settings.setValue(key(QStringLiteral("State")), state & Qt::WindowMaximized   ? 2
                                                      : state & Qt::WindowMinimized ? 1
                                                                                    : 0);
    // Only a QMainWindow has tool bar and dock state; it is stored as the byte array that
    // saveState() returns.
    if (auto *main = qobject_cast<const QMainWindow *>(window))
        m_settings.setValue(key(QStringLiteral("ToolBars")), main->saveState());
}

bool TFormPlacement::RestorePlacement(QWidget *window)
{
    // Width marks a stored placement. Left, Top and Height are then read without checks, and a
    // missing one reads as 0.
    if (!m_settings.contains(key(QStringLiteral("Width"))))
        return false;
    QWidget *frame = frameOf(window);
    const QRect rect(m_settings.value(key(QStringLiteral("Left"))).toInt(),
                     m_settings.value(key(QStringLiteral("Top"))).toInt(),
                     m_settings.value(key(QStringLiteral("Width"))).toInt(),
                     m_settings.value(key(QStringLiteral("Height"))).toInt());
    // A stored zero or negative size leaves the geometry alone, but the state below is still
    // applied.
    if (rect.width() > 0 && rect.height() > 0)
        frame->setGeometry(rect);
    switch (m_settings.value(key(QStringLiteral("State"))).toInt()) {
    case 2:
        // The flag is ORed into the current state, so other flags are kept. A stored 0 clears
        // nothing, so a window that is already maximised stays maximised.
        frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
        break;
    case 1:
        frame->setWindowState(frame->windowState() | Qt::WindowMinimized);
        break;
    default:
        break;
    }
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        const QByteArray state = m_settings.value(key(QStringLiteral("ToolBars"))).toByteArray();
        // An empty value means no tool bar state was saved, and restoreState() is skipped.
        if (!state.isEmpty())
            main->restoreState(state);
    }
    return true;
}

void TFormPlacement::SavePosition(const QWidget *widget, const QString &name)
{
    // An empty name falls back to the object name, so the widget must have one for its keys to be
    // unique.
    const QString n = name.isEmpty() ? widget->objectName() : name;
    m_settings.setValue(key(n + QStringLiteral(".Left")), widget->x());
    m_settings.setValue(key(n + QStringLiteral(".Top")), widget->y());
}

bool TFormPlacement::RestorePosition(QWidget *widget, const QString &name)
{
    const QString n = name.isEmpty() ? widget->objectName() : name;
    const QString left = key(n + QStringLiteral(".Left"));
    const QString top = key(n + QStringLiteral(".Top"));
    // Both coordinates must be present; a lone Left or Top restores nothing.
    if (!m_settings.contains(left) || !m_settings.contains(top))
        return false;
    // A widget in a layout goes where its layout puts it; the values are kept all the same.
    if (!managedByLayout(widget))
        widget->move(m_settings.value(left).toInt(), m_settings.value(top).toInt());
    return true;
}

void TFormPlacement::SaveGridLayout(const TKV_DBGridEh *grid)
{
    // The key is "<group>/<object name>/Columns", so grids in one group need distinct object names
    // or they overwrite each other.
    m_settings.setValue(key(grid->objectName() + QStringLiteral("/Columns")),
                        grid->columnsLayout());
}

bool TFormPlacement::RestoreGridLayout(TKV_DBGridEh *grid)
{
    const QString k = key(grid->objectName() + QStringLiteral("/Columns"));
    if (!m_settings.contains(k))
        return false;
    // Returns whatever the grid's own restore reports for the stored list.
    return grid->restoreColumnsLayout(m_settings.value(k).toStringList());
}

void TFormPlacement::SaveTreeLayout(const TKV_DBTreeList *tree)
{
    m_settings.setValue(key(tree->objectName() + QStringLiteral("/Columns")),
                        tree->columnsLayout());
}

bool TFormPlacement::RestoreTreeLayout(TKV_DBTreeList *tree)
{
    const QString k = key(tree->objectName() + QStringLiteral("/Columns"));
    if (!m_settings.contains(k))
        return false;
    return tree->restoreColumnsLayout(m_settings.value(k).toStringList());
}

void TFormPlacement::WriteValue(const QString &name, const QVariant &value)
{
    // Free-form values share the window's group, so their names must not clash with the placement
    // keys above.
    m_settings.setValue(key(name), value);
}

QVariant TFormPlacement::ReadValue(const QString &name, const QVariant &defaultValue) const
{
    // The default is returned when the key is absent.
    return m_settings.value(key(name), defaultValue);
}
