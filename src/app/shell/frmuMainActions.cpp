// The main window's actions, menus and tool bars.

#include "frmuMain.h"

#include "AppVars.h"
#include "KV_LIB.h"
#include "KV_SupportMail.h"
#include "KvChildWindow.h"
#include "KvWindowRegistry.h"
#include "ProgramVersion.h"
#include "SessionHooks.h"
#include "dmuDM.h"
#include "dmuRDM.h"
#include "uDBDateEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

namespace {

// When an action is enabled or shown.
enum class Rule {
    // Not in m_connectedActions; applyActionRules changes the enabled state only if the action
    // opens a window or runs a command.
    Always,
    Connected,     // enabled while the session is connected
    // applyActionRules ignores this rule; updateMenuOnce enables WindowCloseAll by the count of
    // child windows.
    WhileChildren, // enabled while child windows are open
    // Marked with the "debugOnly" property; the constructor sets visibility once from the start
    // parameters.
    DebugOnly,     // shown only in debug mode
    // Placed in m_connectedActions and marked "designOnly", so it is both hidden outside design
    // mode and disabled while disconnected.
    DesignOnly,    // shown only in design mode, enabled while connected
};

struct ActionDef
{
    const char *name;
    const char *caption;
    // setHint splits the text at '|' into the tooltip and the status tip.
    const char *hint; // "short|long"; null: the caption
    // QKeySequence text in portable form; null means the action has no shortcut.
    const char *shortcut;
    Rule rule;
};

// Each entry becomes one QAction, with name as its object name and as its key in m_actions. Every
// name used by the menus, toolbars and connectActions must be listed here, since action() returns
// null for an unknown name.
const ActionDef Actions[] = {
    {"FileDatabaseConnect", "Установить соединение ...", "Установить соединение с сервером БД.",
     nullptr, Rule::Always},
    {"actFileExit", "В&ыход", "Выход|Выход из программы", nullptr, Rule::Always},
    {"actStoreOrderList", "Приходные ордера", nullptr, nullptr, Rule::Connected},
    {"actConstrObjInvoiceList", "Накладные на отгрузку",
     "Накладные отгрузки товара на строительство", nullptr, Rule::Connected},
    {"actConstrObject", "Объекты строительства", nullptr, nullptr, Rule::Connected},
    {"actDeliveryApplication", "Заявки на поставку..",
     "Заявки на поставку товаров, оборудования и т.д.", nullptr, Rule::Connected},
    {"actWareCard", "Склад", "Картотека товаров на складах", nullptr, Rule::Connected},
    {"actCompanyGuide", "Организации", "Организации|Вызов справочника организаций", nullptr,
     Rule::Connected},
    {"actWareGroupGuide", "Группы товаров", "Справочник групп товаров", nullptr, Rule::Connected},
    {"actWareKindGuide", "Вид товара", nullptr, nullptr, Rule::Connected},
    {"actMeasureGuide", "Ед. Измерения", "Справочник единиц измерения", nullptr, Rule::Connected},
    {"actPersonnelGuide", "Персонал", nullptr, nullptr, Rule::Connected},
    {"actCommissionGuide", "Комиссии", "Справочник комиссий на списание ТМЦ", nullptr,
     Rule::Connected},
    {"actStorage_PlaceGuide", "Места хранения", nullptr, nullptr, Rule::Connected},
    {"actWareType", "Номенклатура", "Номенклатура товаров", nullptr, Rule::Connected},
    {"actPatternGroupGuide", "Группы шаблонов", "Справочник групп шаблонов", nullptr,
     Rule::Connected},
    {"actGetSWPattern", "Шаблоны состава", "Шаблоны заполнения состава изделий", nullptr,
     Rule::Connected},
    {"actExpenseDescrGuide", "Статьи затрат", nullptr, nullptr, Rule::Connected},
    {"actPercentDeductionGuide", "Процентные отчисления", nullptr, nullptr, Rule::Connected},
    {"actKindOfWorkGuide", "Виды работ", nullptr, nullptr, Rule::Connected},
    {"actWayOfWorkGuide", "Способ работ", nullptr, nullptr, Rule::Connected},
    {"actBankGuide", "Банки", nullptr, nullptr, Rule::Connected},
    {"actBankAccGuide", "Банковские счета", nullptr, nullptr, Rule::Connected},
    {"actMonthWorkAct", "Месячные акты вып. работ", nullptr, nullptr, Rule::Connected},
    {"actFullAct", "Сводные акты", nullptr, nullptr, Rule::Connected},
    {"actBalanceMovement", "Обороты", nullptr, nullptr, Rule::Connected},
    {"actDesignBalanceMovement", "Обороты (дизайнер отчета)", nullptr, nullptr, Rule::DesignOnly},
    {"actMonthMovement", "Движение товара за месяц", "Отчет по движению товара за месяц", nullptr,
     Rule::Connected},
    {"actDesignMonthMovement", "Движение за месяц (дизайнер отчета)", nullptr, nullptr,
     Rule::DesignOnly},
    {"actViewStatusBar", "Панель сообщений", "Убрать панель статуса", nullptr, Rule::Always},
    {"WindowCascade", "&Каскадом", "Расположить окна каскадом", nullptr, Rule::Always},
    {"WindowTileVertical", "С&лева направо", "Расположить окна слева направо", nullptr,
     Rule::Always},
    {"WindowTileHorizontal", "Сверху в&низ", "Расположить окна сверху-вниз", nullptr, Rule::Always},
    {"WindowArrangeAll", "Выровнять все", "Выровнять все окна", nullptr, Rule::Always},
    {"WindowCloseAll", "Закрыть все", "Закрыть ве окна", nullptr, Rule::WhileChildren},
    {"actChangePassword", "Сменить пароль", "Сменить пароль доступа к БД для текущего пользователя",
     nullptr, Rule::Connected},
    {"actAppUsers", "Пользователи", "Список пользователей системы", nullptr, Rule::Connected},
    {"actServisConfig", "Настройка конфигурации", nullptr, nullptr, Rule::Connected},
    {"actShowSystemInfo", "Информация о системе", nullptr, nullptr, Rule::Always},
    {"actCalculator", "Калькулятор", nullptr, "Ctrl+F2", Rule::Always},
    {"actDebugMode", "Монитор событий", nullptr, nullptr, Rule::DebugOnly},
    {"actSqlMonitor", "SQL Монитор", nullptr, nullptr, Rule::DebugOnly},
    {"actTestSql", "Test Sql", nullptr, nullptr, Rule::DebugOnly},
    {"actCorrectData", "Обновить структуру данных",
     "Обновить структуру данных. Применяется при обновлении версии\n"
     "программы, для синхронизации изменений в структуре данных.",
     nullptr, Rule::Always},
    {"actAppHelp", "&Справка", nullptr, nullptr, Rule::Always},
    {"actOnlineHelp", "Справка (online)", "Справочная система \n(требуется Интернет соединение)",
     nullptr, Rule::Always},
    {"actHelp", "Контекстная помощь", nullptr, "F1", Rule::Always},
    {"actSendBugReport", "Сообщить об ошибке", nullptr, nullptr, Rule::Always},
    {"actSendTip", "Рекомендации по улучшению",
     "Выслать разработчикам рекомендации по улучшению программы", nullptr, Rule::Always},
    {"HelpAbout", "О &программе", "О программе|Вывод информации о версии программы", nullptr,
     Rule::Always},
    {"EditCut", "&Вырезать", nullptr, "Ctrl+X", Rule::Always},
    {"EditCopy1", "&Копировать", nullptr, "Ctrl+C", Rule::Always},
    {"EditPaste1", "Вст&авить", nullptr, "Ctrl+V", Rule::Always},
    {"EditUndo1", "&Отменить ввод", nullptr, "Alt+Backspace", Rule::Always},
};

// Menus in order; "-" is a separator, "-name" a named one.
struct MenuDef
{
    // Becomes the QMenu object name; createMenus later looks up mmiWindow by it.
    const char *name;
    const char *caption;
    // Action names from Actions, or separator markers starting with '-'.
    QStringList items;
};

const QList<MenuDef> &menus()
{
    // Built once, on the first call.
    static const QList<MenuDef> list = {
        {"mmiFile", "&Файл", {"FileDatabaseConnect", "-mmiFileExitBreak", "actFileExit"}},
        {"mmiOperations",
         "Операции",
         {"actStoreOrderList", "actConstrObjInvoiceList", "-", "actConstrObject", "-",
          "actDeliveryApplication", "-", "actWareCard"}},
        {"mmiGuides",
         "&Справочники",
         {"actCompanyGuide", "actWareGroupGuide", "actWareKindGuide", "actMeasureGuide",
          "actPersonnelGuide", "actCommissionGuide", "actStorage_PlaceGuide", "actWareType",
          "actPatternGroupGuide", "actGetSWPattern", "actExpenseDescrGuide",
          "actPercentDeductionGuide", "actKindOfWorkGuide", "actWayOfWorkGuide", "actBankGuide",
          "actBankAccGuide"}},
        {"mmiReports",
         "Отчеты",
         {"actMonthWorkAct", "actFullAct", "actBalanceMovement", "actDesignBalanceMovement",
          "actDesignMonthMovement"}},
        {"mmiView", "&Вид", {"actViewStatusBar"}},
        {"mmiWindow",
         "&Окно",
         {"WindowCascade", "WindowTileVertical", "WindowTileHorizontal", "WindowArrangeAll",
          "WindowCloseAll", "-mmiWindowBreake"}},
        {"mmiService",
         "Сервис",
         {"actChangePassword", "actAppUsers", "actServisConfig", "actShowSystemInfo", "-",
          "actCalculator", "actDebugMode", "actSqlMonitor", "actTestSql", "actCorrectData"}},
        {"mmiHelp",
         "&Помощь",
         {"actAppHelp", "actOnlineHelp", "actHelp", "-", "actSendBugReport", "actSendTip", "-",
          "HelpAbout"}},
    };
    return list;
}

// What an action runs, kept on the action: the class of the child window it opens or the
// name of the command it runs; and the hint it was given ("short|long").
const char *const WindowClassProperty = "kvWindowClass";
// Set by connectActions; isAvailable checks the registry against these values.
const char *const CommandProperty = "kvCommand";
const char *const HintProperty = "kvHint";


// For example, "Выход|Выход из программы" gives the tooltip "Выход" and the status tip "Выход из
// программы"; text without '|' goes into both. The raw text is stored so that applyActionRules can
// restore it after showing the not-available hint.
void setHint(QAction *action, const QString &hint)
{
    const QString brief = hint.section(QLatin1Char('|'), 0, 0);
    const QString full = hint.contains(QLatin1Char('|')) ? hint.section(QLatin1Char('|'), 1) : hint;
    action->setToolTip(brief);
    action->setStatusTip(full);
    action->setProperty(HintProperty, hint);
}

} // namespace

void TfrmMain::createActions()
{
    for (const ActionDef &def : Actions) {
        auto *act = new QAction(QString::fromUtf8(def.caption), this);
        act->setObjectName(QString::fromLatin1(def.name));
        // The '&' mnemonic marker is stripped from the hint, so the caption "В&ыход" used as a
        // hint reads "Выход".
        setHint(act, QString::fromUtf8(def.hint ? def.hint : def.caption).remove(QLatin1Char('&')));
        if (def.shortcut)
            act->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        // Design-only actions join the connected list as well, so they are enabled only while
        // connected.
        if (def.rule == Rule::Connected || def.rule == Rule::DesignOnly)
            m_connectedActions << act;
        if (def.rule == Rule::DesignOnly)
            act->setProperty("designOnly", true);
        if (def.rule == Rule::DebugOnly)
            act->setProperty("debugOnly", true);
        m_actions.insert(act->objectName(), act);
        addAction(act); // shortcuts of actions without a visible menu item work too
    }
    action(QStringLiteral("FileDatabaseConnect"))->setProperty("helpContext", 4100);
    // Both start checked: the status bar shown and the SQL monitor on.
    for (const char *name : {"actViewStatusBar", "actSqlMonitor"}) {
        QAction *act = action(QString::fromLatin1(name));
        act->setCheckable(true);
        act->setChecked(true);
    }
    // Icons only for the actions listed; the rest have none.
    const struct
    {
        const char *name;
        QStyle::StandardPixmap pixmap;
    } icons[] = {
        {"FileDatabaseConnect", QStyle::SP_DriveNetIcon},
        {"actFileExit", QStyle::SP_DialogCloseButton},
        {"actConstrObject", QStyle::SP_DirHomeIcon},
        {"actWareCard", QStyle::SP_DriveHDIcon},
        {"actDeliveryApplication", QStyle::SP_FileDialogDetailedView},
        {"actStoreOrderList", QStyle::SP_FileDialogNewFolder},
        {"actConstrObjInvoiceList", QStyle::SP_FileIcon},
        {"actCalculator", QStyle::SP_ComputerIcon},
        {"actHelp", QStyle::SP_DialogHelpButton},
    };
    for (const auto &icon : icons)
        action(QString::fromLatin1(icon.name))->setIcon(style()->standardIcon(icon.pixmap));
}

QString TfrmMain::NotYetAvailableHint()
{
    return QStringLiteral("Будет доступно в следующей версии");
}

bool TfrmMain::isAvailable(const QAction *act) const
{
    // A window class takes precedence over a command; an action with neither counts as available.
    const QString className = act->property(WindowClassProperty).toString();
    if (!className.isEmpty())
        return KvWindowRegistry::hasChildWindow(className);
    const QString command = act->property(CommandProperty).toString();
    return command.isEmpty() || KvWindowRegistry::hasCommand(command);
}

void TfrmMain::applyActionRules(bool connected)
{
    for (QAction *act : std::as_const(m_actions)) {
        // Tested with isValid, so any action given either property is managed here, even when the
        // value is empty.
        const bool runsSomething = act->property(WindowClassProperty).isValid() ||
                                   act->property(CommandProperty).isValid();
        const bool available = isAvailable(act);
        // For example, actWareCard while disconnected is disabled; while connected but with its
        // command unregistered, it is disabled and shows the not-available hint. Actions that are
        // not connected-only and run nothing keep the enabled state set elsewhere.
        if (m_connectedActions.contains(act))
            act->setEnabled(connected && available);
        else if (runsSomething)
            act->setEnabled(available);
        // Design-only visibility is reapplied on every menu update.
        if (act->property("designOnly").toBool())
            act->setVisible(DesignMode);
        if (!runsSomething)
            continue;
        // Windows not built yet say so instead of doing nothing.
        if (available) {
            // Puts the original hint back once the window or command is registered.
            setHint(act, act->property(HintProperty).toString());
        } else {
            act->setToolTip(NotYetAvailableHint());
            act->setStatusTip(NotYetAvailableHint());
        }
    }
}

void TfrmMain::createMenus()
{
    for (const MenuDef &def : menus()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(def.caption));
        menu->setObjectName(QString::fromLatin1(def.name));
        menu->setToolTipsVisible(true);
        for (const QString &item : def.items) {
            // "-name" adds a separator with that object name; a lone "-" gives one with an empty
            // name.
            if (item.startsWith(QLatin1Char('-'))) {
                QAction *separator = menu->addSeparator();
                separator->setObjectName(item.mid(1));
            } else {
                menu->addAction(action(item));
            }
        }
    }
    // Looked up after all menus exist; findChild searches recursively, so separators owned by the
    // menus are found by name from the window.
    mmiWindow = menuBar()->findChild<QMenu *>(QStringLiteral("mmiWindow"));
    mmiFileExitBreak = findChild<QAction *>(QStringLiteral("mmiFileExitBreak"));
    mmiWindowBreake = findChild<QAction *>(QStringLiteral("mmiWindowBreake"));
}

void TfrmMain::createToolBars()
{
    auto *tlbWorkDate = addToolBar(QStringLiteral("Рабочая дата"));
    tlbWorkDate->setObjectName(QStringLiteral("tlbWorkDate"));
    // Starts at today; bindWorkDate later binds it to WORK_DATE of the configuration row.
    DBDateEditWorkDate = new TDBDateEdit(tlbWorkDate);
    DBDateEditWorkDate->setDate(QDate::currentDate());
    DBDateEditWorkDate->setObjectName(QStringLiteral("DBDateEditWorkDate"));
    DBDateEditWorkDate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    DBDateEditWorkDate->setCalendarPopup(false);
    DBDateEditWorkDate->setToolTip(QStringLiteral("Рабочая дата"));
    tlbWorkDate->addWidget(DBDateEditWorkDate);

    tlbOperations = addToolBar(QStringLiteral("Операции"));
    tlbOperations->setObjectName(QStringLiteral("tlbOperations"));
    tlbOperations->setIconSize(QSize(32, 32));
    tlbOperations->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Same '-' convention as the menus, but the separators get no names.
    for (const char *name :
         {"actConstrObject", "-", "actWareCard", "-", "actDeliveryApplication", "-",
          "actStoreOrderList", "actConstrObjInvoiceList", "-", "actCalculator"}) {
        if (qstrcmp(name, "-") == 0)
            tlbOperations->addSeparator();
        else
            tlbOperations->addAction(action(QString::fromLatin1(name)));
    }

    auto *tlbLink = addToolBar(QStringLiteral("Web"));
    tlbLink->setObjectName(QStringLiteral("tlbLink"));
    lblWebLink = new QLabel(tlbLink);
    lblWebLink->setObjectName(QStringLiteral("lblWebLink"));
    // The label shows the site address; activating it ignores the href and opens a page built from
    // the site and the program version.
    lblWebLink->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(KvSupport::MakerSite()));
    lblWebLink->setToolTip(QStringLiteral("Открыть Web страницу программы"));
    lblWebLink->setContentsMargins(8, 0, 8, 0);
    connect(lblWebLink, &QLabel::linkActivated, this, [] {
        const QUrl page(KvSupport::MakerSite() + QStringLiteral("/default.html?q=&v=") +
                        GetProgramVersion());
        // Without a browser the address is shown, to be typed or copied elsewhere.
        if (!QDesktopServices::openUrl(page))
            ShowInfo(QStringLiteral("Не удалось открыть обозреватель Интернета.\n"
                                    "Адрес страницы программы: %1")
                         .arg(page.toString()));
    });
    tlbLink->addWidget(lblWebLink);
}

void TfrmMain::connectActions()
{
    // Connects an action's triggered signal to the handler; a handler can take the bool checked
    // argument, as actViewStatusBar does.
    const auto on = [this](const char *name, auto handler) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("FileDatabaseConnect", [this] { FileDatabaseConnectExecute(); });
    on("actFileExit", [this] { close(); });

    // Child windows opened by class name; they work as soon as their class is registered.
    const struct
    {
        const char *action;
        const char *className;
    } children[] = {
        {"actStoreOrderList", "TfrmStoreOrder"},
        {"actConstrObject", "TfrmConstrObject"},
        {"actConstrObjInvoiceList", "TfrmConstrObjInvoice"},
        {"actDeliveryApplication", "TfrmDeliveryApplication"},
        {"actWareGroupGuide", "TfrmWareGroup"},
        {"actWareKindGuide", "TfrmWareKind"},
        {"actStorage_PlaceGuide", "TfrmStorage_Place"},
        {"actMonthWorkAct", "TfrmMonthWorkAct"},
        {"actFullAct", "TfrmCommonWorkAct"},
        {"actServisConfig", "TfrmCFG"},
    };
    // Each action that opens a window remembers it: the action is offered once the window
    // is there (UpdateMenu).
    const auto opens = [this](const char *name, const QString &className) {
        // Setting the class property makes the action's availability depend on the registry
        // (isAvailable).
        action(QString::fromLatin1(name))->setProperty(WindowClassProperty, className);
    };
    for (const auto &child : children) {
        const QString className = QString::fromLatin1(child.className);
        // The class name is captured by value, so each lambda keeps its own copy after the loop.
        on(child.action, [this, className] { openFromMenu(className); });
        opens(child.action, className);
    }
    on("actAppUsers", [this] {
        // A wait cursor is kept while TfrmAppUsers is created; NormalCursor restores the cursor
        // afterwards.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        openFromMenu(QStringLiteral("TfrmAppUsers"));
        NormalCursor();
    });
    opens("actAppUsers", QStringLiteral("TfrmAppUsers"));
    on("actTestSql", [this] {
        // The keyboard layout is switched to EN before TfrmTestSql opens.
        SwitchKeyboardLayout(QStringLiteral("EN"));
        openFromMenu(QStringLiteral("TfrmTestSql"));
    });
    opens("actTestSql", QStringLiteral("TfrmTestSql"));

    // Windows of other subsystems, run through the commands they register.
    for (const char *name : {"actWareCard",
                             "actCompanyGuide",
                             "actMeasureGuide",
                             "actPersonnelGuide",
                             "actCommissionGuide",
                             "actWareType",
                             "actPatternGroupGuide",
                             "actGetSWPattern",
                             "actExpenseDescrGuide",
                             "actPercentDeductionGuide",
                             "actKindOfWorkGuide",
                             "actWayOfWorkGuide",
                             "actBankGuide",
                             "actBankAccGuide",
                             "actBalanceMovement",
                             "actDesignBalanceMovement",
                             "actMonthMovement",
                             "actDesignMonthMovement",
                             "actChangePassword",
                             "actShowSystemInfo",
                             "actDebugMode",
                             "actAppHelp",
                             "actOnlineHelp",
                             "actHelp",
                             "actSendBugReport",
                             "actSendTip",
                             "HelpAbout"}) {
        // The command name equals the action name; unregistered commands leave their actions
        // disabled with the not-available hint.
        const QString actionName = QString::fromLatin1(name);
        on(name, [this, actionName] { runCommand(actionName); });
        action(actionName)->setProperty(CommandProperty, actionName);
    }
    // The rule for actCorrectData is Always, but this property still makes it depend on its
    // command being registered.
    action(QStringLiteral("actCorrectData"))
        ->setProperty(CommandProperty, QStringLiteral("actCorrectData"));
    // The command itself signs out after a structure update; a refused one keeps the session.
    on("actCorrectData", [this] { runCommand(QStringLiteral("actCorrectData")); });

    // Shows or hides the status bar, then UpdateMenu rewrites the action's tooltip to match.
    on("actViewStatusBar", [this](bool checked) {
        statusBar()->setVisible(checked);
        UpdateMenu();
    });
    // SqlMonitorOn always follows the check box; the session is told only when DMR exists.
    on("actSqlMonitor", [](bool checked) {
        SqlMonitorOn = checked;
        if (DMR)
            DMR->session().setSqlMonitor(checked);
    });
    on("actCalculator", [this] { runCalculator(); });

    on("WindowCascade", [this] { m_mdiArea->cascadeSubWindows(); });
    // "С&лева направо" passes Qt::Horizontal and sets windows side by side in columns; "Сверху
    // в&низ" passes Qt::Vertical and stacks them in rows.
    on("WindowTileVertical", [this] { tileWindows(Qt::Horizontal); });
    on("WindowTileHorizontal", [this] { tileWindows(Qt::Vertical); });
    on("WindowArrangeAll", [this] { m_mdiArea->tileSubWindows(); });
    on("WindowCloseAll", [this] {
        // Goes through the same UM_CLOSE_ALL event that child windows send, handled in event().
        KvMessageEvent message(UM_CLOSE_ALL);
        QCoreApplication::sendEvent(this, &message);
    });

    // The edit actions act on the focused widget of the active child window (sendEditCommand).
    on("EditCut", [this] { sendEditCommand("cut"); });
    on("EditCopy1", [this] { sendEditCommand("copy"); });
    on("EditPaste1", [this] { sendEditCommand("paste"); });
    on("EditUndo1", [this] { sendEditCommand("undo"); });
}
