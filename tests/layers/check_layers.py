#!/usr/bin/env python3
"""The layers of the source, as the files and the build declare them.

Each layered folder declares its library and its level in its CMakeLists.txt
(`renewals_library(FOLDER LEVEL n ...)`, cmake/layers.cmake); every folder of src/ is one,
and so is the seventh mode of the tests. This check fails when:
- a folder of src/ declares no level, or a file lies directly in src/;
- a file anywhere under a layered folder (its subfolders too) includes, in either form
  (`#include "x/..."` or `#include <x/...>`), a layered folder at its own level or above, or
  tools/, or climbs out of its folder with `..`;
- a library links a layered library that is not below it;
- run control, the answer and recovery layer, the printer, or the renewal rules shared by
  several modes name a mode by its number.

Usage: check_layers.py SOURCE-DIR
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1])
problems = []


def problem(text):
    problems.append(text)
    print(text)


def relative(path):
    return os.path.relpath(path, root)


def declarations():
    """{folder: (level, directory)} and {library: (folder, [links])} of every CMakeLists.txt."""
    folders, libraries = {}, {}
    for top in ("src", "tests"):
        for directory, _, files in os.walk(os.path.join(root, top)):
            if "CMakeLists.txt" not in files:
                continue
            text = open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8").read()
            text = re.sub(r"#.*", "", text)
            for call in re.findall(r"renewals_library\(([^)]*)\)", text):
                words = call.split()
                folder, level, name, links, key = words[0], None, "renewals_" + words[0], [], None
                for word in words[1:]:
                    if word in ("LEVEL", "NAME", "SOURCES", "LINKS", "PRIVATE_LINKS", "MODE"):
                        key = word
                    elif key == "LEVEL":
                        level = int(word)
                    elif key == "NAME":
                        name = word
                    elif key in ("LINKS", "PRIVATE_LINKS"):
                        links.append(word)
                if level is None:
                    problem("%s: renewals_library(%s) has no LEVEL" % (relative(directory), folder))
                    continue
                if folder != os.path.basename(directory):
                    problem("%s: declares the library of a folder %s" % (relative(directory), folder))
                known = folders.get(folder)
                if known and known[0] != level:
                    problem("%s: %s declared at levels %d and %d" % (relative(directory), folder, known[0], level))
                folders[folder] = (level, directory)
                libraries[name] = (folder, links)
    return folders, libraries


folders, libraries = declarations()

# Every folder of src/ has its level; no file lies outside the folders.
for entry in sorted(os.listdir(os.path.join(root, "src"))):
    path = os.path.join(root, "src", entry)
    if os.path.isdir(path):
        if entry not in folders:
            problem("src/%s: a folder without a place in the layers" % entry)
    else:
        problem("src/%s: a file outside the folders of the layers" % entry)

# The includes of every file under each layered folder.
include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
for folder, (level, directory) in sorted(folders.items()):
    for here, _, files in os.walk(directory):
        for name in sorted(files):
            if name == "CMakeLists.txt":
                continue
            path = os.path.join(here, name)
            try:
                text = open(path, encoding="utf-8", errors="replace").read()
            except OSError:
                continue
            for target in include.findall(text):
                parts = target.split("/")
                if ".." in parts:
                    problem("%s: includes %s, outside its folder" % (relative(path), target))
                    continue
                if len(parts) < 2:
                    continue
                top = parts[0]
                if top == "tools":
                    problem("%s: includes %s: nothing in the layers includes tools/" % (relative(path), target))
                elif top in folders and top != folder and folders[top][0] >= level:
                    problem("%s: %s (level %d) includes %s (level %d), which is not below it" %
                            (relative(path), folder, level, target, folders[top][0]))

# The links of each library.
for library, (folder, links) in sorted(libraries.items()):
    level = folders[folder][0]
    for link in links:
        if link in libraries:
            other = libraries[link][0]
            if other != folder and folders[other][0] >= level:
                problem("%s (level %d) links %s (level %d), which is not below it" %
                        (library, level, link, folders[other][0]))

# Mode numbers in run control and the shared renewal code (the system's own texts in quotes,
# such as "A=AUTO-MODE#6", are left out).
mode_number = re.compile(r"\bmodes? [1-9]\b|\bmodes?-[1-9]\b|mode *#[1-9]|mode *(==|!=) *[0-9]|"
                         r"mode *[<>]=? *[2-9]|\.mode *\( *[0-9]", re.I)
shared = []
for folder in ("run", "ask", "printer"):
    base = os.path.join(root, "src", folder)
    for here, _, files in os.walk(base):
        shared += [os.path.join(here, f) for f in files]
for stem in ("options", "dates", "term", "address_block"):
    for suffix in (".h", ".cpp"):
        shared.append(os.path.join(root, "src", "newyork", stem + suffix))
for path in sorted(shared):
    if not os.path.exists(path):
        continue
    for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
        if mode_number.search(re.sub(r'"([^"\\]|\\.)*"', "", line)):
            problem("%s:%d: a mode named by its number in run control or the shared renewal code" %
                    (relative(path), number))

sys.exit(1 if problems else 0)
