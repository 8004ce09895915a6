#pragma once

#include <vector>

#include "engine/actions/IntervalAction.h"

namespace qb {

// Runs actions at the same time; it lasts as long as the longest of them.
class Spawn : public IntervalAction {
public:
    static RefPtr<Spawn> create(std::vector<RefPtr<IntervalAction>> actions);
    template <typename... A>
    static RefPtr<Spawn> create(RefPtr<A>... actions) {
        return create(std::vector<RefPtr<IntervalAction>>{RefPtr<IntervalAction>(actions)...});
    }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Spawn(std::vector<RefPtr<IntervalAction>> actions, float duration);
    std::vector<RefPtr<IntervalAction>> actions_;
    std::vector<char> finished_;
};

}  // namespace qb
