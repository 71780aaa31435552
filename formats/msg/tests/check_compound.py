#!/usr/bin/python3
"""Lists a compound file as python3-olefile reads it, and checks each storage's sibling tree.

One line per stream, "stream <path> <size> <crc32>", and per storage "tree <path> <entries>
<depth> <problem or ok>": the siblings must be in the order readers search them (shorter name
first, then by upper-cased name) and form a red-black tree, so a name is found in log time.
"""
import sys
import zlib

import olefile

RED, BLACK = 0, 1
NONE = 0xFFFFFFFF


def key(name):
    return (len(name), name.upper())


def check_tree(entries, root):
    """Entry count, depth and the first problem of the tree rooted at root."""
    order = []
    problem = []

    def walk(sid, depth, parent_red):
        if sid == NONE:
            return 1, depth
        entry = entries[sid]
        red = entry.color == RED
        if red and parent_red:
            problem.append("red under red at " + entry.name)
        left_black, left_depth = walk(entry.sid_left, depth + 1, red)
        order.append(entry.name)
        right_black, right_depth = walk(entry.sid_right, depth + 1, red)
        if left_black != right_black:
            problem.append("black heights differ at " + entry.name)
        return left_black + (0 if red else 1), max(left_depth, right_depth)

    if root != NONE and entries[root].color == RED:
        problem.append("red root")
    _, depth = walk(root, 0, False)
    for a, b in zip(order, order[1:]):
        if key(a) >= key(b):
            problem.append("out of order: %s, %s" % (a, b))
            break
    return len(order), depth, problem[0] if problem else "ok"


def main(name):
    ole = olefile.OleFileIO(name)
    entries = ole.direntries
    storages = [([], ole.root)]
    while storages:
        path, entry = storages.pop()
        count, depth, verdict = check_tree(entries, entry.sid_child)
        print("tree /%s %d %d %s" % ("/".join(path), count, depth, verdict))
        for child in entry.kids:
            if child.entry_type == olefile.STGTY_STORAGE:
                storages.append((path + [child.name], child))
            else:
                data = ole.openstream(path + [child.name]).read()
                print("stream /%s %d %08x" % ("/".join(path + [child.name]), len(data), zlib.crc32(data)))
    ole.close()


if __name__ == "__main__":
    main(sys.argv[1])
