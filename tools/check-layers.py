#!/usr/bin/env python3
"""Fails when a library's sources include a header of a library it does not link.

Reads the graph the build writes (name|folder|linked libraries, one library a line), finds
which library owns each header by its folder, and checks every quoted include of every
library's sources against the library itself and what it links, directly or through others.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_graph(path):
    libs = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                continue
            name, folder, links = line.split('|')
            libs[name] = (folder, links.split())
    return libs


def reachable(libs, name):
    seen, todo = set(), [name]
    while todo:
        lib = todo.pop()
        if lib in seen or lib not in libs:
            continue
        seen.add(lib)
        todo.extend(libs[lib][1])
    return seen


def sources(folder):
    for entry in sorted(os.listdir(folder)):
        if entry.endswith(('.h', '.cpp')):
            yield os.path.join(folder, entry)


def main():
    libs = read_graph(sys.argv[1])
    owner = {}
    for name, (folder, _) in libs.items():
        for path in sources(folder):
            owner[os.path.basename(path)] = name
    faults = []
    for name, (folder, _) in sorted(libs.items()):
        allowed = reachable(libs, name)
        for path in sources(folder):
            with open(path, encoding='utf-8') as f:
                for number, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    if not m:
                        continue
                    header = os.path.basename(m.group(1))
                    lib = owner.get(header)
                    if lib and lib not in allowed:
                        faults.append(f'{path}:{number}: {name} includes "{header}" of {lib}, '
                                      f'which it does not link')
    for fault in faults:
        print(fault)
    print(f'{len(libs)} libraries, {len(faults)} includes across layers')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
