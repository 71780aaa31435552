#!/usr/bin/python3
"""Lists a .msg file as an independent compound-file reader sees it.

One line per entry: "storage <path> <clsid>", "stream <path> <size>", and for each property
stream "header <path> <hex>" and "entry <path> <tag> <flags> <value bytes in hex>".
"""
import struct
import sys

import olefile



def header_size(parent):
    """Top-level message 32 bytes, embedded message 24, recipient or attachment 8."""
    if not parent:
        return 32
    if parent[-1].lower() == "__substg1.0_3701000d":
        return 24
    return 8


def main(name):
    ole = olefile.OleFileIO(name)
    print("storage / %s" % ole.root.clsid)
    for entry in ole.listdir(streams=True, storages=True):
        path = "/".join(entry)
        kind = ole.get_type(entry)
        if kind == olefile.STGTY_STORAGE:
            print("storage %s %s" % (path, ole.getclsid(entry)))
            continue
        data = ole.openstream(entry).read()
        print("stream %s %d" % (path, len(data)))
        if entry[-1] == "__properties_version1.0":
            parent = "/".join(entry[:-1])
            print("header %s %s" % (parent, data[:header_size(entry[:-1])].hex()))
            for at in range(header_size(entry[:-1]), len(data) - 15, 16):
                tag, flags = struct.unpack_from("<II", data, at)
                print("entry %s %08X %08X %s" % (parent, tag, flags, data[at + 8:at + 16].hex()))
    ole.close()


if __name__ == "__main__":
    main(sys.argv[1])
