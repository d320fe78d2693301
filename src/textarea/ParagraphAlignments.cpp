/*
 * Keeps the runs in one vector whose nodes link by index, with -1 for no node. A node stores no
 * paragraph number, only the length of its run and the total of its subtree, so positions follow
 * from the walk down and an edit renumbers nothing. set, insert and remove cut the tree with
 * split, change the piece between and put the parts back through joinRuns before root_ is
 * replaced. Slots given up wait in freeNodes_ until newNode takes them again.
 */
#include "textarea/ParagraphAlignments.h"

#include <algorithm>

namespace velmorath {

ParagraphAlignments::ParagraphAlignments(qsizetype paragraphs)
{
    reset(paragraphs);
}

void ParagraphAlignments::reset(qsizetype paragraphs)
{
    nodes_.clear();
    freeNodes_.clear();
    // Runs hold at least one paragraph, so no paragraphs means no node at all.
    root_ = paragraphs > 0 ? newNode(paragraphs, 0) : -1;
}

// May grow nodes_, which invalidates references to its elements: hold indices, not a Node &,
// across a call that can get here.
int ParagraphAlignments::newNode(qsizetype count, int alignment)
{
    // xorshift: priorities only need to look random to keep the tree flat.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    int index;
    if (freeNodes_.empty()) {
        index = int(nodes_.size());
        nodes_.emplace_back();
    } else {
        index = freeNodes_.back();
        freeNodes_.pop_back();
    }
    nodes_[size_t(index)] = Node{count, count, -1, -1, seed_, alignment};
    return index;
}

// The caller must already have cut this tree off from root_. The nodes keep their old contents
// until newNode overwrites them.
void ParagraphAlignments::freeTree(int root)
{
    std::vector<int> pending;
    if (root >= 0)
        pending.push_back(root);
    while (!pending.empty()) {
        const int index = pending.back();
        pending.pop_back();
        for (int child : {nodes_[size_t(index)].left, nodes_[size_t(index)].right}) {
            if (child >= 0)
                pending.push_back(child);
        }
        freeNodes_.push_back(index);
    }
}

// Reads the children's totals as they stand, so after a change deeper down the nodes are updated
// from the bottom up.
void ParagraphAlignments::update(int index)
{
    Node &node = nodes_[size_t(index)];
    node.total = node.count + total(node.left) + total(node.right);
}

// All paragraphs of `left` come before those of `right`. The root with the higher priority stays
// on top, and the other tree goes down its inner side, which keeps both the order and the depth.
int ParagraphAlignments::merge(int left, int right)
{
    if (left < 0)
        return right;
    if (right < 0)
        return left;
    if (nodes_[size_t(left)].priority > nodes_[size_t(right)].priority) {
        const int merged = merge(nodes_[size_t(left)].right, right);
        nodes_[size_t(left)].right = merged;
        update(left);
        return left;
    }
    const int merged = merge(left, nodes_[size_t(right)].left);
    nodes_[size_t(right)].left = merged;
    update(right);
    return right;
}

// The first `paragraphs` go left; a run across the cut becomes two.
void ParagraphAlignments::split(int root, qsizetype paragraphs, int &left, int &right)
{
    if (root < 0) {
        left = right = -1;
        return;
    }
    Node &node = nodes_[size_t(root)];
    const qsizetype before = total(node.left);
    // The cut lies in the left subtree or at its end, so this node and its right side belong to
    // the right part; only the subtree is cut further.
    if (paragraphs <= before) {
        int inner;
        split(node.left, paragraphs, left, inner);
        // Indexed afresh, as the recursion may have called newNode and left `node` dangling.
        nodes_[size_t(root)].left = inner;
        update(root);
        right = root;
    } else if (paragraphs >= before + node.count) {
        int inner;
        split(node.right, paragraphs - before - node.count, inner, right);
        nodes_[size_t(root)].right = inner;
        update(root);
        left = root;
    } else {
        // With 4 paragraphs before a run of 10, a cut at 7 leaves 3 in this node and puts 7 in a
        // new one. The new node has a priority of its own, so it is merged with the right subtree
        // rather than simply placed above it.
        const qsizetype head = paragraphs - before;
        const int tail = newNode(node.count - head, node.alignment);
        Node &cut = nodes_[size_t(root)];
        cut.count = head;
        right = merge(tail, cut.right);
        cut.right = -1;
        update(root);
        left = root;
    }
}

int ParagraphAlignments::edgeNode(int root, bool last) const
{
    while (root >= 0) {
        const int next = last ? nodes_[size_t(root)].right : nodes_[size_t(root)].left;
        if (next < 0)
            break;
        root = next;
    }
    return root;
}

// Merges two trees, making one run of the runs that meet when they share
// an alignment, so that runs stay as few as the alignments allow.
int ParagraphAlignments::joinRuns(int left, int right)
{
    const int last = edgeNode(left, true);
    const int first = edgeNode(right, false);
    if (last < 0 || first < 0 || nodes_[size_t(last)].alignment != nodes_[size_t(first)].alignment)
        return merge(left, right);
    // The cut falls exactly at the end of the first run, so split makes no new node and `head` is
    // that run alone.
    const qsizetype moved = nodes_[size_t(first)].count;
    int head, rest;
    split(right, moved, head, rest);
    freeTree(head);
    // The last run sits at the end of the right spine, and the nodes on that spine are the ones
    // whose totals include it; the rest of the tree needs no update.
    for (int index = left; index >= 0; index = nodes_[size_t(index)].right) {
        nodes_[size_t(index)].total += moved;
        if (index == last)
            nodes_[size_t(index)].count += moved;
    }
    return merge(left, rest);
}

qsizetype ParagraphAlignments::count() const
{
    return total(root_);
}

int ParagraphAlignments::at(qsizetype paragraph) const
{
    Q_ASSERT(paragraph >= 0 && paragraph < count());
    int index = root_;
    while (index >= 0) {
        const Node &node = nodes_[size_t(index)];
        const qsizetype before = total(node.left);
        if (paragraph < before) {
            index = node.left;
        } else if (paragraph < before + node.count) {
            return node.alignment;
        } else {
            // Skips the left subtree and this run, making the number relative to the right
            // subtree.
            paragraph -= before + node.count;
            index = node.right;
        }
    }
    return 0;
}

void ParagraphAlignments::set(qsizetype first, qsizetype n, int alignment)
{
    Q_ASSERT(first >= 0 && n >= 0 && first + n <= count());
    if (n == 0)
        return;
    int head, middle, tail;
    split(root_, first, head, middle);
    // split takes its root by value, so `middle` can be both the tree cut and the left result.
    split(middle, n, middle, tail);
    freeTree(middle);
    // Joined on both sides: with 5 paragraphs in one run, setting paragraph 2 gives runs of 2, 1
    // and 2, and setting it back gives one run of 5 again.
    root_ = joinRuns(joinRuns(head, newNode(n, alignment)), tail);
}

void ParagraphAlignments::insert(qsizetype at, qsizetype n, int alignment)
{
    Q_ASSERT(at >= 0 && at <= count() && n >= 0);
    if (n == 0)
        return;
    int head, tail;
    split(root_, at, head, tail);
    root_ = joinRuns(joinRuns(head, newNode(n, alignment)), tail);
}

void ParagraphAlignments::remove(qsizetype first, qsizetype n)
{
    Q_ASSERT(first >= 0 && n >= 0 && first + n <= count());
    // n == 0 needs no early return here: the middle is then empty, and joinRuns closes the cut
    // again.
    int head, middle, tail;
    split(root_, first, head, middle);
    split(middle, n, middle, tail);
    freeTree(middle);
    root_ = joinRuns(head, tail);
}

std::vector<ParagraphAlignments::Run> ParagraphAlignments::runs(qsizetype first, qsizetype n) const
{
    Q_ASSERT(first >= 0 && n >= 0 && first + n <= count());
    std::vector<Run> out;
    for (qsizetype at = first, end = first + n; at < end;) {
        // Each run is looked up from the root. Over runs of 4 and 6 paragraphs, first = 2 and n =
        // 5 give {2, 2} and {4, 3}.
        qsizetype offset = at;
        int index = root_;
        while (true) {
            const Node &node = nodes_[size_t(index)];
            const qsizetype before = total(node.left);
            if (offset < before) {
                index = node.left;
            } else if (offset < before + node.count) {
                const qsizetype taken = std::min(before + node.count - offset, end - at);
                out.push_back({at, taken, node.alignment});
                at += taken;
                break;
            } else {
                offset -= before + node.count;
                index = node.right;
            }
        }
    }
    return out;
}

qsizetype ParagraphAlignments::runCount() const
{
    // A slot is either in the tree or on the free list.
    return qsizetype(nodes_.size() - freeNodes_.size());
}

qsizetype ParagraphAlignments::memoryBytes() const
{
    return qsizetype(sizeof *this + nodes_.capacity() * sizeof(Node) +
                     freeNodes_.capacity() * sizeof(int));
}

} // namespace velmorath
