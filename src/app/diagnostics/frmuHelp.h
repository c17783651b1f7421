#pragma once

#include <QTextBrowser>
#include <QWidget>

class QHelpEngine;
class QTabWidget;

// Shows the help collection's pages: the page reads its images and links from the collection.
class THelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    THelpBrowser(QHelpEngine *engine, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHelpEngine *m_engine;
};

// The help window: contents, index and full-text search beside the page, with back and
// forward. One window serves every request; it opens on the topic of a help context.
class TfrmHelp : public QWidget
{
    Q_OBJECT
public:
    // collectionFile: the help collection (korvel.qhc) with its documentation beside it.
    explicit TfrmHelp(const QString &collectionFile, QWidget *parent = nullptr);
    ~TfrmHelp() override;

    QHelpEngine *engine() const { return m_engine; }
    THelpBrowser *browser() const { return m_browser; }
    QTabWidget *navigation() const { return m_tabs; }
    // The page of the context; false (and the contents page shown) when it has none.
    bool ShowContext(int context);
    // The address of the context's page; empty when the collection has none.
    QUrl TopicUrl(int context) const;
    // Runs a full-text search as the search tab does.
    void Search(const QString &words);

private:
    QHelpEngine *m_engine;
    QTabWidget *m_tabs;
    THelpBrowser *m_browser;
};
