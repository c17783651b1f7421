/*
 * Shows a Qt Help collection in a window. A QHelpEngine opened on the collection file feeds the
 * contents, index and search tabs, and every navigation path ends in setSource on the browser.
 * THelpBrowser resolves the resulting qthelp: addresses through the engine's fileData. Help
 * contexts map to topics through the identifier context-N, and context 0 serves both as the
 * fallback page and as the home page. When the page changes, the contents tree selects the
 * matching entry, so the tree follows back, forward and links.
 */
#include "frmuHelp.h"

#include <QAction>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The identifier of a context's topic in the help project (korvel.qhp).
QString contextId(int context)
{
    // Example: context 42 gives "context-42".
    return QStringLiteral("context-%1").arg(context);
}

} // namespace

THelpBrowser::THelpBrowser(QHelpEngine *engine, QWidget *parent)
    : QTextBrowser(parent)
    , m_engine(engine)
{
    // Links to outside sites open in the system browser, while qthelp links stay inside this
    // browser.
    setOpenExternalLinks(true);
}

// Pages, images and style sheets addressed with qthelp are read from the collection through the
// engine. Every other scheme gets the default loading.
QVariant THelpBrowser::loadResource(int type, const QUrl &name)
{
    if (name.scheme() == QLatin1String("qthelp"))
        return m_engine->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

TfrmHelp::TfrmHelp(const QString &collectionFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_engine(new QHelpEngine(collectionFile, this))
    , m_tabs(new QTabWidget(this))
    , m_browser(new THelpBrowser(m_engine, this))
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Справка — Корвель"));
    // Closing the window destroys it together with its engine and all child widgets.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(960, 640);
    // Loads the collection, which the navigation widgets and the identifier lookups below read
    // from.
    m_engine->setupData();
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_tabs->setObjectName(QStringLiteral("helpNavigation"));

    QHelpContentWidget *contents = m_engine->contentWidget();
    QHelpIndexWidget *index = m_engine->indexWidget();
    // The tab order (contents 0, index 1, search 2) is one that Search depends on.
    m_tabs->addTab(contents, QStringLiteral("Содержание"));
    m_tabs->addTab(index, QStringLiteral("Указатель"));

    QHelpSearchEngine *search = m_engine->searchEngine();
    auto *searchPage = new QWidget(m_tabs);
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(search->queryWidget());
    searchLayout->addWidget(search->resultWidget(), 1);
    m_tabs->addTab(searchPage, QStringLiteral("Поиск"));

    const auto show = [this](const QUrl &url) { m_browser->setSource(url); };
    connect(contents, &QHelpContentWidget::linkActivated, m_browser, show);
    connect(index, &QHelpIndexWidget::documentActivated, m_browser,
            [this](const QHelpLink &document) { m_browser->setSource(document.url); });
    // When a keyword leads to several documents, the first one is shown and no choice is offered.
    connect(index, &QHelpIndexWidget::documentsActivated, m_browser,
            [this](const QList<QHelpLink> &documents) {
                if (!documents.isEmpty())
                    m_browser->setSource(documents.first().url);
            });
    // The search runs on whatever the query widget currently holds.
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, search,
            [search] { search->search(search->queryWidget()->searchInput()); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, m_browser, show);
    // The index of words is made in the background, once per collection (it is kept beside
    // the collection and only renewed when the documentation changed).
    search->scheduleIndexDocumentation();

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tlbHelp"));
    QAction *back = tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack),
                                     QStringLiteral("Назад"), m_browser, &QTextBrowser::backward);
    back->setObjectName(QStringLiteral("actBack"));
    back->setShortcut(QKeySequence::Back);
    QAction *forward =
        tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                         QStringLiteral("Вперёд"), m_browser, &QTextBrowser::forward);
    forward->setObjectName(QStringLiteral("actForward"));
    forward->setShortcut(QKeySequence::Forward);
    // Both actions start disabled because the browser has no history yet; after that they follow
    // the browser's availability signals.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QAction *home = tools->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon),
                                     QStringLiteral("Содержание"), m_browser,
                                     [this] { ShowContext(0); });
    home->setObjectName(QStringLiteral("actHome"));
    // Selects the entry only when the new address is in the contents tree. Otherwise the selection
    // stays where it was.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this, contents](const QUrl &url) {
        const QModelIndex at = contents->indexOf(url);
        if (at.isValid())
            contents->setCurrentIndex(at);
    });

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    // Splits the initial 960-pixel width into 280 for navigation and 680 for the page. The stretch
    // factor gives later growth to the page.
    splitter->setSizes({280, 680});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);
}

TfrmHelp::~TfrmHelp() = default;

// Takes the first document registered under the identifier. The result is an invalid, empty QUrl
// when there is none.
QUrl TfrmHelp::TopicUrl(int context) const
{
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(contextId(context));
    return links.isEmpty() ? QUrl() : links.first().url;
}

// Example: when context 7 has no topic, the context-0 page is shown and the call returns false.
// When context 0 is missing too, the browser keeps its page.
bool TfrmHelp::ShowContext(int context)
{
    QUrl url = TopicUrl(context);
    const bool found = url.isValid();
    if (!found)
        url = TopicUrl(0);
    if (url.isValid())
        m_browser->setSource(url);
    return found;
}

// Index 2 is the search tab. Filling the query widget as well keeps the tab showing the words that
// were searched.
void TfrmHelp::Search(const QString &words)
{
    m_tabs->setCurrentIndex(2);
    QHelpSearchEngine *search = m_engine->searchEngine();
    search->queryWidget()->setSearchInput(words);
    search->search(words);
}
