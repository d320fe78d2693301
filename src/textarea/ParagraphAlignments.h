#pragma once

#include <QtGlobal>
#include <vector>

namespace velmorath {

// The alignment of each paragraph of a document, as runs of paragraphs that
// share one, in a balanced tree (a treap) counting paragraphs: a document
// whose paragraphs all have none is one run whatever its size, and
// paragraphs come and go in O(log runs).
//
// An alignment is Qt's horizontal flag (AlignLeft, AlignRight,
// AlignHCenter), or 0 for a paragraph that has none of its own, as every
// paragraph of a loaded file.
class ParagraphAlignments {
public:
    explicit ParagraphAlignments(qsizetype paragraphs = 1);

    // Every paragraph without an alignment, as after a load.
    void reset(qsizetype paragraphs);

    qsizetype count() const;
    int at(qsizetype paragraph) const;
    // Paragraphs [first, first + n) take `alignment`.
    void set(qsizetype first, qsizetype n, int alignment);
    // n paragraphs with `alignment` before paragraph `at` (count() to append).
    void insert(qsizetype at, qsizetype n, int alignment);
    void remove(qsizetype first, qsizetype n);

    struct Run {
        qsizetype first = 0;
        qsizetype count = 0;
        int alignment = 0;
    };
    // The runs covering [first, first + n), cut to it.
    std::vector<Run> runs(qsizetype first, qsizetype n) const;

    qsizetype runCount() const;
    qsizetype memoryBytes() const;

private:
    struct Node {
        qsizetype count = 0; // of the run
        qsizetype total = 0; // of the subtree
        int left = -1;
        int right = -1;
        quint32 priority = 0;
        int alignment = 0;
    };

    int newNode(qsizetype count, int alignment);
    void update(int node);
    int merge(int left, int right);
    void split(int root, qsizetype paragraphs, int &left, int &right);
    int joinRuns(int left, int right);
    int edgeNode(int root, bool last) const;
    void freeTree(int root);
    qsizetype total(int node) const { return node < 0 ? 0 : nodes_[size_t(node)].total; }

    std::vector<Node> nodes_;
    std::vector<int> freeNodes_;
    int root_ = -1;
    quint32 seed_ = 0x2545F491u;
};

} // namespace velmorath
