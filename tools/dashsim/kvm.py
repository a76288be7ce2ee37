"""KVM redirection access points as a controller runs them: enabling one may
ask the desktop's user for consent. With --kvm-consent the access point then
reports "consent requested" (OperatingStatus 32769) for --kvm-consent-reads
reads of it, then the user's answer; without it consent is not applicable.
--kvm-consent NAME=ANSWER sets the answer of the access point named NAME only."""

REQUESTED, NOT_GRANTED, NO_INPUT, GRANTED, NOT_APPLICABLE = 32769, 32770, 32771, 32772, 32773
ANSWERS = {"granted": GRANTED, "rejected": NOT_GRANTED, "noinput": NO_INPUT}


def _is_kvm(system, inst):
    return system.repo.isa(inst.cls, "CIM_KVMRedirectionSAP")


def _answer_for(system, inst):
    """The consent answer configured for this access point (by its Name), else for any; None: no consent asked."""
    answers = {}
    for entry in getattr(system.config, "kvm_consent", None) or []:
        name, _sep, answer = entry.rpartition("=")
        answers[name] = ANSWERS.get(answer)
    return answers.get(inst.get("Name"), answers.get(""))


def recovery_state(system, inst, state):
    """The EnabledState a KVM access point takes for the maker's Windows
    Recovery requests (32768 on, 32769 off); None for anything else."""
    if not _is_kvm(system, inst):
        return None
    return {32768: 2, 32769: 3}.get(state)


def state_changed(system, inst, state):
    """After a RequestStateChange of `inst` has taken effect."""
    if not _is_kvm(system, inst):
        return
    pending = getattr(system, "kvm_consent", None)
    if pending is None:
        pending = system.kvm_consent = {}
    key = str(inst.path())
    answer = _answer_for(system, inst)
    if state in (2, 32768) and answer is not None:
        inst.set("OperatingStatus", REQUESTED)
        pending[key] = [getattr(system.config, "kvm_consent_reads", 1), answer]
    elif state in (2, 32768):
        inst.set("OperatingStatus", NOT_APPLICABLE)
    else:
        pending.pop(key, None)


def read(system, inst):
    """Before `inst` is sent: a pending consent moves on once its reads are used up."""
    pending = getattr(system, "kvm_consent", None)
    if not pending or not _is_kvm(system, inst):
        return
    entry = pending.get(str(inst.path()))
    if entry is None:
        return
    if entry[0] <= 0:
        inst.set("OperatingStatus", entry[1])
        del pending[str(inst.path())]
    else:
        entry[0] -= 1
