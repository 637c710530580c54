#!/usr/bin/env python3
"""profile-summary.py SAMPLES [ACTION] [--bin DIR]: where the dialog's thread was during each
timed action of a CatalogueBench --profile run.

Each sample line is: action, module!offset of the instruction pointer, then module!offset of the
return addresses into Vandrel.dll and OmbrixServer.dll found on the stack, innermost first. The
offsets are turned into function names with the cross toolchain's addr2line (the build's debug
information), or its nm where addr2line knows none. A stack scan also finds stale values, so the
"inclusive" share is an upper bound; the innermost function of ours is reliable.

For each action (or only those whose label contains ACTION) it prints the leaf, with the innermost
function of ours when the leaf is a system module (a call into Wine), and the functions of ours
found on the stack, by share of the samples.
"""
import bisect
import collections
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUR_MODULES = ("Vandrel.dll", "OmbrixServer.dll")


def image_base(path):
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", path], capture_output=True, text=True).stdout
    return int(re.search(r"ImageBase\s+([0-9a-fA-F]+)", out).group(1), 16)


def code_symbols(path):
    out = subprocess.run(["i686-w64-mingw32-nm", "-C", "--defined-only", path], capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tT":
            symbols.append((int(parts[0], 16), parts[2]))
    symbols.sort()
    return symbols


def short(name):
    return re.sub(r"\(.*", "", name)


def resolve(binaries, offsets):
    """module!offset -> "Module:function", or None for an address outside any code."""
    names = {}
    for module, path in binaries.items():
        wanted = sorted(offsets.get(module, ()))
        if not wanted:
            continue
        base = image_base(path)
        symbols = code_symbols(path)
        starts = [s[0] for s in symbols]
        query = "\n".join(hex(base + o) for o in wanted)
        lines = subprocess.run(["i686-w64-mingw32-addr2line", "-f", "-C", "-e", path], input=query,
                               capture_output=True, text=True).stdout.splitlines()
        for i, offset in enumerate(wanted):
            function = lines[2 * i] if 2 * i < len(lines) else "??"
            if function.startswith("Z"):
                function = "_" + function
            if function.startswith("_Z"):
                function = subprocess.run(["c++filt"], input=function, capture_output=True, text=True).stdout.strip()
            if function == "??":
                at = bisect.bisect_right(starts, base + offset) - 1
                function = symbols[at][1] if at >= 0 else "??"
            function = short(function)
            if function == "??" or function.startswith("."):
                names[f"{module}!{offset:x}"] = None  # data, not code: a stale value on the stack
            else:
                names[f"{module}!{offset:x}"] = module.split(".")[0] + ":" + function
    return names


def main(argv):
    args = [a for a in argv[1:]]
    binaries_dir = os.path.join(ROOT, "build", "windows", "bin")
    if "--bin" in args:
        i = args.index("--bin")
        binaries_dir = args[i + 1]
        del args[i:i + 2]
    if not args:
        print(__doc__)
        return 64
    samples_path = args[0]
    only = args[1] if len(args) > 1 else None
    binaries = {m: os.path.join(binaries_dir, m) for m in OUR_MODULES}

    samples = [line.rstrip("\n").split("\t") for line in open(samples_path, encoding="latin-1") if "\t" in line]
    offsets = collections.defaultdict(set)
    for sample in samples:
        for address in sample[1:]:
            module, _, offset = address.partition("!")
            if module in binaries:
                offsets[module].add(int(offset, 16))
    names = resolve(binaries, offsets)

    def ours(address):
        return names.get(address) if address.partition("!")[0] in binaries else None

    by_action = collections.defaultdict(list)
    for sample in samples:
        by_action[sample[0]].append(sample[1:])
    for action, taken in by_action.items():
        if only and only not in action:
            continue
        leaf = collections.Counter()
        inclusive = collections.Counter()
        for addresses in taken:
            chain = [f for f in (ours(a) for a in addresses[1:]) if f]
            own_leaf = ours(addresses[0])
            if own_leaf:
                leaf[own_leaf] += 1
            else:
                system = addresses[0].partition("!")[0]
                leaf[f"{system} <- {chain[0] if chain else '?'}"] += 1
            for function in set(chain + ([own_leaf] if own_leaf else [])):
                inclusive[function] += 1
        n = len(taken)
        print(f"== {action}: {n} samples")
        print("  leaf (a system module: <- the innermost function of ours)")
        for name, count in leaf.most_common(20):
            print(f"   {100 * count / n:5.1f}% {name}")
        print("  on the stack")
        for name, count in inclusive.most_common(20):
            print(f"   {100 * count / n:5.1f}% {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
