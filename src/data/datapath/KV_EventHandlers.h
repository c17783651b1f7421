#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The handlers of one dataset event, run in the order they were installed, so that rules
// installed by several pieces (a document's shared rules and its own) add up.
//
//     list.BeforePost = check;    // replaces every handler (as a single slot did)
//     list.BeforePost.add(more);  // appends: check, then more
//     list.BeforePost = nullptr;  // none
//
// A handler may install or remove handlers of the event it runs in: the run goes on over the
// handlers it started with.
template<typename... Args>
class KvEventHandlers
{
public:
    using Handler = std::function<void(Args...)>;

    KvEventHandlers() = default;

    KvEventHandlers &operator=(Handler handler)
    {
        m_handlers.reset();
        add(std::move(handler));
        return *this;
    }
    KvEventHandlers &operator=(std::nullptr_t)
    {
        m_handlers.reset();
        return *this;
    }

    void add(Handler handler)
    {
        if (!handler)
            return;
        auto next = m_handlers ? std::make_shared<List>(*m_handlers) : std::make_shared<List>();
        next->push_back(std::move(handler));
        m_handlers = std::move(next);
    }

    explicit operator bool() const { return m_handlers && !m_handlers->empty(); }
    std::size_t size() const { return m_handlers ? m_handlers->size() : 0; }

    void operator()(Args... args) const
    {
        run([] { return false; }, args...);
    }

    // Runs the handlers in order until stop() answers true after one of them (a Before...
    // handler that aborted the operation ends the chain).
    template<typename Stop>
    void run(Stop stop, Args... args) const
    {
        const std::shared_ptr<const List> handlers = m_handlers; // kept for the whole run
        if (!handlers)
            return;
        for (const Handler &handler : *handlers) {
            handler(args...);
            if (stop())
                return;
        }
    }

private:
    using List = std::vector<Handler>;
    std::shared_ptr<const List> m_handlers;
};
