#!/usr/bin/env bash
# Checks that the sources include only downward, layer by layer (docs/architecture.md):
#   1 base   2 kernels   3 model   4 addons/common   5 addons/<family>   6 ui   7 app, batch
# Fails, naming each offending line, when a file includes a higher layer, another add-on family
# or the other front end; when a kernel includes a toolkit header; or when headers include each
# other in a circle. Prints how many includes run from each layer to each other one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/src"

grep -rn --include='*.h' --include='*.cpp' --include='*.h.in' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' . |
    sed -E 's|^\./||' |
    awk -F: '
function layer(path) {
    if (path ~ /^base\//) return "base"
    if (path ~ /^kernels\//) return "kernels"
    if (path ~ /^model\//) return "model"
    if (path ~ /^addons\/common\//) return "addons/common"
    if (path ~ /^addons\//) { split(path, part, "/"); return "addons/" part[2] }
    if (path ~ /^ui\//) return "ui"
    if (path ~ /^app\//) return "app"
    if (path ~ /^batch\//) return "batch"
    return "?"
}
function rank(name) {
    if (name == "base") return 1
    if (name == "kernels") return 2
    if (name == "model") return 3
    if (name == "addons/common") return 4
    if (name ~ /^addons\//) return 5
    if (name == "ui") return 6
    if (name == "app" || name == "batch") return 7
    return 0
}
{
    file = $1; line = $2
    text = $0; sub(/^[^:]*:[^:]*:/, "", text)
    from = layer(file)
    if (from == "?") { printf "%s:%s: file outside every layer\n", file, line; bad++; next }
    if (match(text, /<[^>]+>/)) {
        header = substr(text, RSTART + 1, RLENGTH - 2)
        if (from == "kernels" && header ~ /^wx\//) {
            printf "%s:%s: kernel includes the toolkit: %s\n", file, line, header; bad++
        }
        next
    }
    if (!match(text, /"[^"]+"/)) next
    header = substr(text, RSTART + 1, RLENGTH - 2)
    to = layer(header)
    if (to == "?") { printf "%s:%s: include outside every layer: %s\n", file, line, header; bad++; next }
    count[from " -> " to]++
    if (rank(to) > rank(from)) {
        printf "%s:%s: upward include (%s -> %s): %s\n", file, line, from, to, header; bad++
    } else if (rank(to) == rank(from) && to != from && (rank(to) == 5 || rank(to) == 7)) {
        printf "%s:%s: sideways include (%s -> %s): %s\n", file, line, from, to, header; bad++
    }
    if (file ~ /\.h$/ && header ~ /\.h$/) edges[file] = edges[file] " " header
}
function visit(node,    list, n, i, next_node, cycle) {
    state[node] = 1
    stack[++depth] = node
    n = split(edges[node], list, " ")
    for (i = 1; i <= n; i++) {
        next_node = list[i]
        if (state[next_node] == 1) {
            cycle = next_node
            for (j = depth; j >= 1 && stack[j] != next_node; j--) cycle = stack[j] " -> " cycle
            printf "header cycle: %s -> %s\n", next_node, cycle; bad++
        } else if (state[next_node] == 0) {
            visit(next_node)
        }
    }
    depth--
    state[node] = 2
}
END {
    for (node in edges) if (state[node] == 0) visit(node)
    print "Includes between layers (from -> to: count):"
    for (pair in count) printf "  %-32s %d\n", pair, count[pair] | "sort"
    close("sort")
    if (bad) { printf "%d include(s) break the layering\n", bad; exit 1 }
    print "Every include points down or stays within its layer."
}'
