/*
 * Builds the modal About dialog in code: a system icon beside a column of labels, the product name
 * in enlarged bold and the version from GetProgramVersion. The site and mail links take their
 * addresses from KvSupport, and the Close button accepts. ShowAbout centres the dialog on the
 * registry's host and runs it through the current Prompts, so with CommandLinePrompts installed it
 * is rejected without being shown.
 */
#include "frmuAbout.h"

#include "KV_Prompts.h"
#include "KV_SupportMail.h"
#include "KvWindowRegistry.h"
#include "ProgramVersion.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    // Each label gets an object name, so it can be found by name.
    auto *result = new QLabel(text, parent);
    result->setObjectName(name);
    return result;
}

QLabel *link(const QString &name, const QString &address, const QString &shown, QWidget *parent)
{
    // The label holds rich text with one anchor. Clicks come through linkActivated, which hands
    // the address to the desktop.
    QLabel *result = label(name, QStringLiteral("<a href=\"%1\">%2</a>").arg(address, shown),
                           parent);
    // The address opens in the desktop's browser or mail program.
    QObject::connect(result, &QLabel::linkActivated, result,
                     [](const QString &target) { QDesktopServices::openUrl(QUrl(target)); });
    return result;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе.."));
    // F1 looks up this number through HelpContextOf.
    setProperty("helpContext", 20000);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Removes the title-bar '?' button; F1 inside the modal dialog reaches the help through the
    // help key filter.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto *title = label(QStringLiteral("lblProduct"), QStringLiteral("Корвель"), this);
    QFont big = title->font();
    // Six points above the label's default size.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(label(QStringLiteral("lblVersion"),
                          QStringLiteral("Версия: ") + GetProgramVersion(), this));
    text->addWidget(label(QStringLiteral("lblDescription"),
                          QStringLiteral("Учёт склада, отгрузок на объекты строительства\n"
                                         "и выполненных работ."),
                          this));
    text->addSpacing(8);
    text->addWidget(label(QStringLiteral("lblAuthor"), QStringLiteral("Разработчик: Тервалон"),
                          this));
    text->addWidget(label(QStringLiteral("lblPhone"), QStringLiteral("Телефон: +7 000 000-00-00"),
                          this));
    auto *site = new QHBoxLayout;
    site->addWidget(label(QStringLiteral("lblWeb"), QStringLiteral("Web сайт:"), this));
    site->addWidget(link(QStringLiteral("lblWebLink"), KvSupport::MakerSite(),
                         KvSupport::MakerSite(), this));
    site->addStretch();
    text->addLayout(site);
    auto *mail = new QHBoxLayout;
    mail->addWidget(label(QStringLiteral("lblMail"), QStringLiteral("E-mail:"), this));
    mail->addWidget(link(QStringLiteral("lblMailLink"),
                         QStringLiteral("mailto:") + KvSupport::SupportAddress(),
                         KvSupport::SupportAddress(), this));
    mail->addStretch();
    text->addLayout(mail);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout's hint and stops the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAbout()
{
    auto *main = qobject_cast<QWidget *>(KvWindowRegistry::host());
    TfrmAbout about(main);
    if (main) {
        // adjustSize comes first so rect() has its final size. The dialog's centre is then placed
        // on the main window's centre.
        about.adjustSize();
        about.move(main->geometry().center() - about.rect().center());
    }
    // Run through the installed Prompts instead of exec(), so a prompt set that refuses dialogs is
    // respected.
    Prompts::current().execDialog(&about);
}
