// The last look at a sub-MIP environment's own context: when the environment goes, everything it
// owned (the nested solve included) has given its memory back before the context itself is
// destroyed. Tests install a watch there to see that nothing of a nested solve is left over.
#ifndef TVO_HEURISTIC_HEURTOOLS_CONTEXTWATCH_H
#define TVO_HEURISTIC_HEURTOOLS_CONTEXTWATCH_H

namespace tvo {

class Tools;

// Called with the environment's context once all its other members are gone; nestedBuilt tells
// whether the environment built a nested solve. Runs on the thread of the heuristic, so a watch
// shared by several workers must lock what it records. It must not throw.
typedef void (*SubMipContextWatch)(Tools& context, bool nestedBuilt, void* user);

// Test hook: the watch of the environments destroyed from now on; null (the default) removes it.
// Install it only while no solve runs.
void SetSubMipContextWatch(SubMipContextWatch watch, void* user);

// A member declared right after the environment's context: members are destroyed in reverse
// order, so its destructor runs when every later member has been freed and the context has not.
class SubMipContextWatchPoint {
public:
    explicit SubMipContextWatchPoint(Tools& context) : context_(context) {}
    SubMipContextWatchPoint(const SubMipContextWatchPoint&) = delete;
    SubMipContextWatchPoint& operator=(const SubMipContextWatchPoint&) = delete;
    ~SubMipContextWatchPoint();

    void MarkNestedBuilt() { nestedBuilt_ = true; }

private:
    Tools& context_;
    bool nestedBuilt_ = false;
};

}  // namespace tvo

#endif  // TVO_HEURISTIC_HEURTOOLS_CONTEXTWATCH_H
