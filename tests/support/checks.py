"""Runs the checks of a test script one after another and tells how each
went, so that one failing check does not hide the others."""


def run_checks(checks, failures):
    """Runs each (name, check) of `checks`, a check being a function of no
    arguments that raises one of `failures` when it does not hold. Prints
    "ok" or "FAIL" for each and the count at the end; gives the exit status."""
    passed = failed = 0
    for name, check in checks:
        try:
            check()
            passed += 1
            print(f"ok   {name}")
        except failures as failure:
            failed += 1
            print(f"FAIL {name}: {failure}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


def once_more_if_it_fails(run_once, failed, stop_at_first=False, before_each=None):
    """Runs `run_once()`, and where `failed(result)` runs it once more,
    calling `before_each()` before each run; gives the last result. For an
    emulator that now and then fails on its own (Wine starting one of the
    many processes of a run): a slip of the program fails both runs, a
    chance failure of the emulator only one. With `stop_at_first` (a
    mutant's run, where one failure judges) it runs once."""
    result = None
    for attempt in range(1 if stop_at_first else 2):
        if before_each:
            before_each()
        if attempt:
            print("     failed once, so run once more")
        result = run_once()
        if not failed(result):
            break
    return result
