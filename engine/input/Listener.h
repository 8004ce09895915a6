#pragma once

#include "engine/core/Ref.h"

namespace qb {

class Node;

// Base of every input listener. A listener hangs on one node and acts only while that node is
// active (on the stage and not paused). Each kind has a header of its own.
class Listener : public Ref {
public:
    Node* node() const { return node_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

protected:
    Listener() = default;

private:
    friend class EventDispatcher;
    Node* node_ = nullptr;
    bool enabled_ = true;
};

}  // namespace qb
