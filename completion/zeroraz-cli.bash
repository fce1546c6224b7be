# bash completion for zeroraz-cli: its options, and directories for its operands. The texts
# after -p (two), -f and --code-page (one) are the user's own and get no completion; after
# --undo come the batches that --history lists.

_zeroraz_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local options="-p --pair -f --filter -j --jobs -n --dry-run --diff --color -q --quiet -0 --null --code-page
        --no-journal --history --undo -h --help --version --"
    local i texts=0 operands_only=0 taking=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if ((texts > 0)); then
            ((texts--))
            continue
        fi
        case ${COMP_WORDS[i]} in
        --) operands_only=1 ;;
        -p | --pair) texts=2 taking=pair ;;
        -f | --filter) texts=1 taking=filter ;;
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
        if [[ $taking == code-page ]]; then
            mapfile -t COMPREPLY < <(compgen -W "GB2312 GBK GB18030 CP936 UTF-8 ISO-8859-1" \
                -- "$cur")
        elif [[ $taking == color ]]; then
            mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur")
        fi
        return 0
    fi
    if ((!operands_only)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return 0
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    return 0
}
complete -F _zeroraz_cli zeroraz-cli
