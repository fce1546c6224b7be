# bash completion for zeroraz-cli: its options, and directories and files for its operands. The
# texts after -p (two), -f, --exclude and --code-page (one) are the user's own and get no
# completion but the code page names; after --pair-files (two), --pairs-from, --files-from and
# --files0-from (one) come file names; after --undo the batches that --history lists.

_zeroraz_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local options="-p --pair --pair-files --pairs-from -f --filter -E --regex -w --word
        -i --ignore-case --keep-line-ends --code-page --files-from --files0-from --exclude
        --hidden -j --jobs -n --dry-run --diff --color -q --quiet -0 --null --no-journal
        --history --undo -h --help --version --"
    local i texts=0 operands_only=0 taking=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if ((texts > 0)); then
            ((texts--))
            continue
        fi
        case ${COMP_WORDS[i]} in
        --) operands_only=1 ;;
        -p | --pair) texts=2 taking=pair ;;
        --pair-files) texts=2 taking=file ;;
        --pairs-from | --files-from | --files0-from) texts=1 taking=file ;;
        -f | --filter) texts=1 taking=filter ;;
        --exclude) texts=1 taking=exclude ;;
        --code-page) texts=1 taking=code-page ;;
        -j | --jobs) texts=1 taking=jobs ;;
        --color | --colour) texts=1 taking=color ;;
        esac
        ((operands_only)) && break
    done
    COMPREPLY=()
    if [[ ${COMP_WORDS[COMP_CWORD - 1]} == --undo ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(zeroraz-cli --history 2>/dev/null |
            cut -d ' ' -f 1)" -- "$cur")
        return 0
    fi
    if ((texts > 0)); then
        case $taking in
        code-page)
            mapfile -t COMPREPLY < <(compgen -W "GB2312 GBK GB18030 CP936 UTF-8 ISO-8859-1
                auto auto:GB18030 auto:GBK auto:GB2312" -- "$cur")
            ;;
        color)
            mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur")
            ;;
        file)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            ;;
        esac
        return 0
    fi
    if ((!operands_only)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
}
complete -F _zeroraz_cli zeroraz-cli
