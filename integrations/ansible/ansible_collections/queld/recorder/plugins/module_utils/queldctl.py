# -*- coding: utf-8 -*-
# Copyright 2026 QUELDBLD team. All rights reserved.
"""Runs queldctl with --json on the controller and reads its one document."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

# The options every module that talks to a recorder takes.
LINK_ARGUMENTS = dict(
    address=dict(type="str", required=True),
    port=dict(type="int", default=5610),
    password=dict(type="str", no_log=True),
    connect_timeout=dict(type="int"),
    queldctl=dict(type="path"),
)

# Outcomes in which nothing went wrong.
GOOD_OUTCOMES = ("read", "written", "verified", "unchanged", "would-change", "started", "stopped")


class Queldctl(object):
    def __init__(self, module):
        self.module = module
        given = module.params.get("queldctl")
        self.path = given or module.get_bin_path("queldctl", required=True)

    def link_options(self):
        p = self.module.params
        options = ["--ip", p["address"], "--port", str(p["port"])]
        if p.get("connect_timeout"):
            options += ["--connect-timeout", str(p["connect_timeout"])]
        return options

    def run(self, args, password=None):
        """The command's document and exit status; the password goes to standard input only."""
        command = [self.path] + args + ["--json"]
        data = None
        if password is not None:
            command.append("--password-stdin")
            data = password
        rc, out, err = self.module.run_command(command, data=data)
        try:
            document = json.loads(out)
        except ValueError:
            self.module.fail_json(msg=(err.strip() or "queldctl gave no result"), rc=rc)
        return document, rc, err

    def recorder(self, args, password=None):
        """The one recorder's object of the document; a failed outcome fails the module."""
        document, rc, err = self.run(args, password)
        recorders = document.get("recorders") or []
        if not recorders:
            self.module.fail_json(msg=(err.strip() or "queldctl gave no result"), rc=rc)
        result = recorders[0]
        if result.get("outcome") not in GOOD_OUTCOMES:
            self.module.fail_json(
                msg="%s: %s" % (result.get("address"), result.get("message")),
                outcome=result.get("outcome"),
                rc=rc,
            )
        return result
