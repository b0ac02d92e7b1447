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
