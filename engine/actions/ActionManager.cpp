#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace qb {

namespace {

// The actions of one node. Slots of finished or stopped actions go null and are swept after the
// pass, so that an index stays valid while a call-back runs.
struct Element {
    Node* target;  // null once the node is forgotten
    std::vector<RefPtr<Action>> actions;
    bool paused = false;
};

}  // namespace

struct ActionManager::Impl {
    std::vector<std::unique_ptr<Element>> elements;
    int passes = 0;
    bool dirty = false;

    Element* find(const Node* target) const {
        for (const auto& e : elements) {
            if (e->target == target) {
                return e.get();
            }
        }
        return nullptr;
    }

    Element& findOrAdd(Node* target) {
        if (Element* e = find(target)) {
            return *e;
        }
        elements.push_back(std::make_unique<Element>());
        elements.back()->target = target;
        return *elements.back();
    }

    // Takes the action out of its slot; `stopIt` lets it clean up (it may call back into the
    // node, so not for a node being destroyed).
    void release(RefPtr<Action>& slot, bool stopIt) {
        RefPtr<Action> a = std::move(slot);
        slot = nullptr;
        dirty = true;
        a->managed_ = false;
        if (stopIt) {
            a->stop();
        }
        graveyard.push_back(std::move(a));
        sweep();
    }

    // Lets go of every action of the node; the slots stay put while stopped actions call back.
    void forget(Node* target, bool stopIt) {
        Element* e = find(target);
        if (!e) {
            return;
        }
        ++passes;
        e->target = nullptr;
        dirty = true;
        for (auto& slot : e->actions) {
            if (slot) {
                release(slot, stopIt);
            }
        }
        --passes;
        sweep();
    }

    void sweep() {
        if (passes > 0 || !dirty) {
            return;
        }
        ++passes;
        while (dirty) {
            dirty = false;
            for (auto& e : elements) {
                std::erase(e->actions, nullptr);
            }
            std::erase_if(elements, [](const std::unique_ptr<Element>& e) {
                return !e->target || (e->actions.empty() && !e->paused);
            });
            // Destroying an action may release a node that comes back here; hence last, and
            // inside the pass.
            graveyard.clear();
        }
        --passes;
    }

    // Actions let go of during a pass die after it: one may be the action being stepped.
    std::vector<RefPtr<Action>> graveyard;
};

ActionManager::ActionManager() : impl_(new Impl) {}

ActionManager::~ActionManager() {
    delete impl_;
}

Action* ActionManager::run(Node* target, RefPtr<Action> action) {
    if (!target || !action) {
        log::warn("runAction: no node or no action; ignored");
        return nullptr;
    }
    if (action->managed_) {
        log::warn("runAction: the action already runs on a node; ignored");
        return nullptr;
    }
    Element& e = impl_->findOrAdd(target);
    action->managed_ = true;
    e.actions.push_back(action);
    action->startWithTarget(target);
    return action.get();
}

void ActionManager::stop(Action* action) {
    if (!action || !action->managed_) {
        return;
    }
    for (auto& e : impl_->elements) {
        for (auto& slot : e->actions) {
            if (slot.get() == action) {
                impl_->release(slot, true);
                return;
            }
        }
    }
}

void ActionManager::stopByTag(Node* target, int tag) {
    Element* e = impl_->find(target);
    if (!e) {
        return;
    }
    ++impl_->passes;  // the slots stay put while stopped actions call back
    for (size_t i = 0; i < e->actions.size(); ++i) {
        RefPtr<Action>& slot = e->actions[i];
        if (slot && slot->tag() == tag) {
            impl_->release(slot, true);
        }
    }
    --impl_->passes;
    impl_->sweep();
}

void ActionManager::stopAll(Node* target) {
    impl_->forget(target, true);
}

void ActionManager::removeTarget(Node* target) {
    impl_->forget(target, false);
}

int ActionManager::count(const Node* target) const {
    const Element* e = impl_->find(target);
    if (!e) {
        return 0;
    }
    return static_cast<int>(std::count_if(e->actions.begin(), e->actions.end(),
                                          [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target) {
    if (target) {
        impl_->findOrAdd(target).paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = impl_->find(target)) {
        e->paused = false;
        impl_->dirty = true;
        impl_->sweep();
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Element* e = impl_->find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    auto& im = *impl_;
    ++im.passes;
    // Nodes and actions added during the pass wait for the next tick.
    for (size_t i = 0, n = im.elements.size(); i < n; ++i) {
        Element& e = *im.elements[i];
        if (!e.target || e.paused || !e.target->isActive()) {
            continue;
        }
        RefPtr<Node> keep(e.target);
        for (size_t j = 0, m = e.actions.size(); j < m && e.target; ++j) {
            RefPtr<Action> a = e.actions[j];
            if (!a) {
                continue;
            }
            a->step(dt);
            if (e.actions[j] == a && a->isDone()) {
                im.release(e.actions[j], true);
            }
        }
    }
    --im.passes;
    im.sweep();
}

}  // namespace qb
