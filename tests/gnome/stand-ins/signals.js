// A signal source for the stand-ins that keeps its handlers, so a test can
// tell what is connected.
export class Emitter {
    constructor(properties = {}) {
        Object.assign(this, properties);
        this.handlers = new Map();
        this._next = 1;
    }

    connect(signal, callback) {
        const id = this._next++;
        this.handlers.set(id, {signal, callback});
        return id;
    }

    disconnect(id) {
        if (!this.handlers.delete(id))
            throw new Error(`disconnect: no handler ${id}`);
    }

    emit(signal, ...args) {
        for (const {signal: s, callback} of [...this.handlers.values()]) {
            if (s === signal)
                callback(this, ...args);
        }
    }

    connected(signal) {
        return [...this.handlers.values()].filter(h => h.signal === signal).length;
    }
}
