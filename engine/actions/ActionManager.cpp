#include "engine/actions/ActionManager.h"

// Placeholder until the action manager lands: actions do not run.
namespace qb {
struct ActionManager::Impl {};
ActionManager::ActionManager() : impl_(new Impl) {}
ActionManager::~ActionManager() {
    delete impl_;
}
Action* ActionManager::run(Node*, RefPtr<Action> a) {
    return a.get();
}
void ActionManager::stop(Action*) {}
void ActionManager::stopByTag(Node*, int) {}
void ActionManager::stopAll(Node*) {}
int ActionManager::count(const Node*) const {
    return 0;
}
void ActionManager::pauseTarget(Node*) {}
void ActionManager::resumeTarget(Node*) {}
void ActionManager::update(float) {}
}  // namespace qb
