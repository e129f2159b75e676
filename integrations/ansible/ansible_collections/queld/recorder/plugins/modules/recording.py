#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright 2026 QUELDBLD team. All rights reserved.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: recording
short_description: Start or stop recording on a QUELD recorder
version_added: "1.0.0"
description:
  - Sends the remote start or remote stop command with C(queldctl start) or C(queldctl stop).
  - The recorder does not tell whether it records, so the command is sent on every run and the
    task reports a change whenever the recorder took it.
  - Runs C(queldctl) on the controller; give the hosts C(ansible_connection=local).
options:
  state:
    description: C(started) sends remote start, C(stopped) remote stop.
    type: str
    choices: [started, stopped]
    required: true
attributes:
  check_mode:
    description: Sends nothing and reports the change the command would make.
    support: full
  diff_mode:
    description: Not supported.
    support: none
author:
  - QUELDBLD team (queldbld@example.com)
extends_documentation_fragment:
  - queld.recorder.recorder
"""

EXAMPLES = r"""
- name: Start recording
  queld.recorder.recording:
    state: started
    password: "{{ queld_password }}"
"""

RETURN = r"""
outcome:
  description: C(started) or C(stopped).
  returned: success
  type: str
  sample: started
message:
  description: queldctl's message, in the UI language.
  returned: success
  type: str
  sample: Remote start successful!
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.queld.recorder.plugins.module_utils.queldctl import (
    LINK_ARGUMENTS,
    Queldctl,
)


def main():
    arguments = dict(LINK_ARGUMENTS)
    arguments.update(state=dict(type="str", required=True, choices=["started", "stopped"]))
    module = AnsibleModule(argument_spec=arguments, supports_check_mode=True)
    p = module.params
    if module.check_mode:
        module.exit_json(changed=True, outcome=p["state"], message="")
    ctl = Queldctl(module)
    command = "start" if p["state"] == "started" else "stop"
    r = ctl.recorder([command] + ctl.link_options(), p["password"])
    module.exit_json(changed=bool(r.get("changed")), outcome=r.get("outcome"),
                     message=r.get("message"))


if __name__ == "__main__":
    main()
